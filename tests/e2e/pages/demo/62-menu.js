{
  // A small native menu for this window (the menu group); its events show in this section. ./dev run
  // puts it up as the page loads (demo.showMenu); the shell's tests leave the window without one.
  const inv = (cmd, args) => demo.api().core.invoke("plugin:menu|" + cmd, args);
  let menu = null;
  const section = demo.section("Menu", "A native menu bar above this page; a click on an item, or its " +
    "accelerator, sends deskview://menu with the item's id.", [
    {label: "Show the menu bar", run: () => demo.showMenu()},
    {label: "Popup here", run: async () => inv("popup", {rid: (await built()).rid, position: {x: 40, y: 40}})},
    {label: "Default menu", run: async () => inv("set_as_window_menu", {rid: (await inv("create_default")).rid})},
  ]);
  const out = section.querySelector("output");
  async function built() {
    if (menu) return menu;
    await demo.api().event.listen("deskview://menu", (e) => {
      out.className = "ok";
      out.textContent = "menu event: " + e.payload;
    });
    menu = await inv("new", {items: [
      {kind: "submenu", text: "Demo", items: [
        {id: "hello", text: "Say hello", accelerator: "Ctrl+Shift+H"},
        {kind: "check", id: "tick", text: "Tick me", checked: true},
        {kind: "predefined", item: "separator"},
        {kind: "predefined", item: "about"},
        {kind: "predefined", item: "quit"}]},
      {kind: "submenu", text: "Edit", items: [
        {kind: "predefined", item: "copy"}, {kind: "predefined", item: "paste"},
        {kind: "predefined", item: "select_all"}]},
    ]});
    return menu;
  }
  demo.showMenu = async () => {
    await inv("set_as_window_menu", {rid: (await built()).rid});
    return "the bar is up";
  };
}
