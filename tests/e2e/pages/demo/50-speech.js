// Speech the way the real panel asks for it: torvi.tts.* messages posted to the parent frame (the
// window itself at the top level), answered by the shell's desktop bridge.
(() => {
  const post = (message) => window.parent.postMessage(message, "*");
  const pong = (ms) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      window.removeEventListener("message", onMessage);
      reject("no torvi.tts.pong within " + ms / 1000 + " s: the page would keep its web speech");
    }, ms);
    function onMessage(e) {
      if (e.data && e.data.type === "torvi.tts.pong") {
        clearTimeout(timer);
        window.removeEventListener("message", onMessage);
        resolve();
      }
    }
    window.addEventListener("message", onMessage);
    post({type: "torvi.tts.ping"});
  });
  demo.section("Speech", "Pings the desktop bridge; after its pong, speaks a line through spd-say.", [
    {
      label: "Speak (fa)",
      run: async () => {
        await pong(3000);
        post({type: "torvi.tts.speak", text: "سلام، این یک آزمایش است.", lang: "fa-IR", rate: 1});
        return "pong received; speak sent";
      },
    },
    {
      label: "Speak (en, faster)",
      run: async () => {
        await pong(3000);
        post({type: "torvi.tts.speak", text: "Hello from the desktop shell.", lang: "en-US", rate: 1.5});
        return "pong received; speak sent";
      },
    },
    {label: "Stop", run: async () => (post({type: "torvi.tts.stop"}), "stop sent")},
  ]);
})();
