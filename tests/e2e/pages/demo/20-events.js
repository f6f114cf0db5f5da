demo.section("Events", "Listens to demo://ping, then emits it from the page; the shell delivers it back.", [
  {
    label: "Emit demo://ping",
    run: async () => {
      const api = demo.api();
      let id;
      const received = new Promise((resolve) => {
        id = api.event.listen("demo://ping", (e) => resolve(e));
      });
      const listenId = await id;
      const sent = {at: new Date().toISOString()};
      await api.event.emit("demo://ping", sent);
      const e = await Promise.race([received, new Promise((_, no) => setTimeout(() => no("no event within 5 s"), 5000))]);
      api.event.unlisten("demo://ping", listenId);
      return {received: e};
    },
  },
]);
