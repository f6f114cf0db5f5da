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
  const speak = (text, lang, rate) => async () => {
    await pong(3000);
    post({type: "torvi.tts.speak", text, lang, rate});
    return "pong received; speak sent";
  };
  demo.section("Speech", "Pings the desktop bridge; after its pong, speaks a line through spd-say.", [
    {label: "Speak (fa)", run: speak("سلام، این یک آزمایش است.", "fa-IR", 1)},
    {label: "Speak (en, faster)", run: speak("Hello from the desktop shell.", "en-US", 1.5)},
    {label: "Stop", run: async () => (post({type: "torvi.tts.stop"}), "stop sent")},
  ]);
})();
