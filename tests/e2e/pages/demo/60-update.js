demo.section("Self-update", "Fetches the demo installer from the platform, hands it to the shell in small " +
  "Base64 pieces (progress from torvi://update-progress below), then starts it: the shell ends 0.9 s later.", [
  {
    label: "Download the demo installer",
    run: async (show) => {
      const api = demo.api();
      const bytes = new Uint8Array(await (await fetch("/demo-installer/Torvi-demo.AppImage")).arrayBuffer());
      const id = await api.event.listen("torvi://update-progress", (e) =>
        show(`received ${e.payload.received} of ${e.payload.total} bytes (${e.payload.percent}%)`));
      try {
        const path = await api.core.invoke("torvi_update_begin", {filename: "Torvi-demo.AppImage", total: bytes.length});
        const piece = 48;  // small, so that the progress shows several steps
        for (let at = 0; at < bytes.length; at += piece) {
          const part = bytes.subarray(at, at + piece);
          await api.core.invoke("torvi_update_chunk", {data: btoa(String.fromCharCode(...part))});
          await new Promise((r) => setTimeout(r, 100));
        }
        return `downloaded to ${path}`;
      } finally {
        api.event.unlisten("torvi://update-progress", id);
      }
    },
  },
  {label: "Start the installer", run: async () => demo.api().core.invoke("torvi_update_install", {})},
  {label: "Send a piece that is not Base64", run: async () => demo.api().core.invoke("torvi_update_chunk", {data: "QU-D"})},
]);
