demo.section("Gate, readiness, second instance",
  "Asks the shell to show this window, reports the page ready, or starts a second instance of the program " +
  "on this page's address (only the panel's host is accepted).", [
  {label: "Open the gate", run: async () => demo.api().core.invoke("torvi_gate_open", {})},
  {label: "Report ready", run: async () => demo.api().core.invoke("torvi_app_ready", {})},
  {label: "Second instance here", run: async () => demo.api().core.invoke("torvi_open_app_window", {url: location.href})},
  {
    label: "Second instance on another host",
    run: async () => demo.api().core.invoke("torvi_open_app_window", {url: "https://127.0.0.1:8443/app/morvane"}),
  },
]);
