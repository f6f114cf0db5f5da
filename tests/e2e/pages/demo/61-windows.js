{
  const ctl = (op, extra) => async () => demo.api().core.invoke("torvi_window_ctl", Object.assign({op}, extra || {}));
  const open = (args) => async () =>
    demo.api().core.invoke("torvi_open_window", Object.assign({url: location.href}, args));
  demo.section("This window", "torvi_window_ctl on the window of this page; \"size\" also leaves maximized " +
    "and full screen, and clamps to 320 x 240 .. 7680 x 4320.", [
    {label: "Size 1280 x 800", run: ctl("size")},
    {label: "Size 800 x 600", run: ctl("size", {width: 800, height: 600})},
    {label: "Size 100 x 100 (clamped)", run: ctl("size", {width: 100, height: 100})},
    {label: "Maximize", run: ctl("maximize")},
    {label: "Full screen", run: ctl("fullscreen")},
    {label: "Frameless", run: ctl("frameless")},
    {label: "Framed", run: ctl("framed")},
    {label: "Front", run: ctl("front")},
    {label: "Unknown op \"Size\"", run: ctl("Size")},
    {label: "Close", run: ctl("close")},
  ]);
  demo.section("Other windows", "torvi_open_window on this page's address: a \"torvi-battle-\" window may call " +
    "the shell's commands, the default \"torvi-game\" may not; an open label is only brought to the front.", [
    {label: "Open \"torvi-battle-demo\"", run: open({label: "torvi-battle-demo", title: "Battle demo", width: 900, height: 600})},
    {label: "Open \"torvi-game\" (default label)", run: open({width: 100, height: 100})},
    {label: "Front the main window", run: open({label: "main"})},
    {label: "Open on another host (refused)", run: async () =>
      demo.api().core.invoke("torvi_open_window", {url: "https://example.invalid/"})},
  ]);
}
