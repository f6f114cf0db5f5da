"""The demo panel page in the loopback shell: what ./dev run shows a person."""

import unittest

from harness import E2ETestCase

# Clicks the button with this label and gives the text its section shows once the answer is in.
CLICK = """
const button = [...document.querySelectorAll("button")].find((b) => b.textContent === %r);
const out = button.closest("section").querySelector("output");
out.textContent = "";
button.click();
while (out.textContent === "" || out.textContent === "…") await new Promise((r) => setTimeout(r, 20));
return [out.className, out.textContent];
"""


class DemoPageTest(E2ETestCase):
    def test_ipc_and_event_buttons_answer(self):
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        self.assertTrue(page.eval("return !!window.__DESKVIEW__"))
        for label, cls, text in (("Call torvi_app_ready", "ok", "answer: null in "),
                                 ("Call a command nobody allowed", "error",
                                  'rejected: "Command demo_no_such_command not allowed by ACL"'),
                                 ("Emit demo://ping", "ok", '"event": "demo://ping"')):
            with self.subTest(label):
                shown_cls, shown = page.eval(CLICK % label)
                self.assertEqual(shown_cls, cls, shown)
                self.assertIn(text, shown)
        self.screenshot("demo")


if __name__ == "__main__":
    unittest.main()
