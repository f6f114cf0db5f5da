"""The framework's test program (tests/e2e/testapp) for the test_framework_* tests."""

from harness import E2ETestCase, html_page, program_path

TOP = "https://localhost:8443"
OTHER_ORIGIN = "https://127.0.0.1:8443"


def testapp():
    return program_path("TORVI_E2E_TESTAPP", "tests", "e2e", "testapp", "deskview_testapp")


class TestappCase(E2ETestCase):
    def start_testapp(self, *args):
        return self.start_program([testapp(), *args])

    def open_page(self, name="t", body="<p>test page</p>", *args):
        """Starts the test program on a fresh page of the fake platform; gives (program, page)."""
        path = f"/t/{name}"
        self.platform.add_page(path, html_page(body, name=name))
        app = self.start_testapp("--url", TOP + path, *args)
        return app, self.platform.wait_page(name=name, loaded=True)
