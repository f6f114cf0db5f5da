"""Calls from a page through the page API: answers of every kind, the async runtime, raw bytes, and the
framework's own rejections (permission check, unknown command, unknown group, argument errors)."""

import json
import unittest

from framework_testapp import TestappCase


class FrameworkIpcTest(TestappCase):
    def test_calls_answer_with_every_kind_of_value(self):
        app, page = self.open_page()
        for value in [None, True, False, 0, -2.5, "text", "پارسی", {"b": 1, "a": [1, {"c": None}]}, [1, "x"]]:
            self.assertEqual(page.invoke("test_echo", {"value": value}), (True, value))
        app.wait_line('testapp: test_echo {"value":"text"}')

    def test_an_async_call_answers_from_the_worker_pool(self):
        _, page = self.open_page()
        # The worker asks the window for its title, which is answered from the main thread.
        self.assertEqual(page.invoke("test_async", {"value": 7}),
                         (True, {"value": 7, "main_thread": False, "title": "deskview testapp"}))
        # Many at once all come back, each with its own answer.
        answers = page.eval("""
            const calls = [];
            for (let i = 0; i < 50; i++) calls.push(window.__DESKVIEW__.core.invoke('test_async', {value: i}));
            return (await Promise.all(calls)).map((a) => a.value);""")
        self.assertEqual(answers, list(range(50)))

    def test_rejections_are_plain_strings(self):
        _, page = self.open_page()
        cases = [
            ("test_echo", {"reject": "busy"}, "busy"),
            ("test_refused", {}, "Command test_refused not allowed by ACL"),
            ("test_declined", {}, "Command test_declined not found"),
            ("plugin:nothing|here", {}, "plugin nothing not found"),
            ("plugin:event|nothing", {}, "Command plugin:event|nothing not allowed by ACL"),
            ("test_length", {"data": 5}, "command test_length: argument data must be a string"),
            ("test_length", {}, "command test_length: missing argument data"),
            ("test_length", "not an object", "command test_length: missing argument data"),
        ]
        for command, args, text in cases:
            kind = page.eval(f"""
                try {{ await window.__DESKVIEW__.core.invoke({json.dumps(command)}, {json.dumps(args)}); return 'resolved'; }}
                catch (e) {{ return [typeof e, e]; }}""")
            self.assertEqual(kind, ["string", text], command)

    def test_raw_bytes_reach_the_handler_as_bytes(self):
        _, page = self.open_page()
        result = page.eval("""
            const api = window.__DESKVIEW__.core;
            const all = new Uint8Array(256);
            for (let i = 0; i < 256; i++) all[i] = i;
            const big = new Uint8Array(1 << 20);
            big[big.length - 1] = 9;
            return {
                typed: await api.invoke('test_echo', all),
                view: await api.invoke('test_echo', all.subarray(250, 253)),
                buffer: await api.invoke('test_echo', new Uint16Array([1, 0x0203]).buffer),
                empty: await api.invoke('test_echo', new Uint8Array(0)),
                length: await api.invoke('test_length', big),
                text: await api.invoke('test_length', {data: 'héllo'}),
            };""")
        self.assertEqual(result["typed"], list(range(256)))
        self.assertEqual(result["view"], [250, 251, 252])
        self.assertEqual(result["buffer"], [1, 0, 3, 2])
        self.assertEqual(result["empty"], [])
        self.assertEqual(result["length"], 1 << 20)
        self.assertEqual(result["text"], 6)

    def test_a_window_whose_label_the_table_does_not_name_may_call_nothing(self):
        _, page = self.open_page("t", "<p>other window</p>", "--label", "game")
        for command in ["test_echo", "test_declined", "plugin:event|listen"]:
            self.assertEqual(page.invoke(command, {"event": "x", "handler": 1, "value": 1}),
                             (False, f"Command {command} not allowed by ACL"))


if __name__ == "__main__":
    unittest.main()
