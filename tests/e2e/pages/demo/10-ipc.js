demo.section("IPC round trip", "Calls the shell's torvi_app_ready command and times the answer.", [
  {
    label: "Call torvi_app_ready",
    run: async () => {
      const start = performance.now();
      const answer = await demo.api().core.invoke("torvi_app_ready", {});
      return `answer: ${JSON.stringify(answer)} in ${(performance.now() - start).toFixed(1)} ms`;
    },
  },
  {
    label: "Call a command nobody allowed",
    run: async () => demo.api().core.invoke("demo_no_such_command", {}),
  },
]);
