"""tarvix-lsp against a client of this test's own that sends what a broken client would: wrong
framing, malformed JSON, unknown methods and wrong parameters must get the protocol's own errors,
and the server must go on serving, end cleanly on shutdown and exit or when its input ends, and
never hang. Also the module that reaches the builder on the bus: the server starts without Qt and
loads it only when the builder is asked for, from beside itself or from an install's folder, and
one that is missing or broken is told to the user.

usage: python3 protocol_client_test.py --server PATH [TestClass ...]
"""

import argparse
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

SERVER = None
WAIT_SECONDS = 20

PARSE_ERROR = -32700
INVALID_REQUEST = -32600
METHOD_NOT_FOUND = -32601
INVALID_PARAMS = -32602
NOT_INITIALIZED = -32002

URI = "file:///work/Module1.bas"


def framed(body):
    if isinstance(body, (dict, list)):
        body = json.dumps(body)
    if isinstance(body, str):
        body = body.encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def request(id_, method, params=None):
    message = {"jsonrpc": "2.0", "id": id_, "method": method}
    if params is not None:
        message["params"] = params
    return message


def notification(method, params=None):
    message = {"jsonrpc": "2.0", "method": method}
    if params is not None:
        message["params"] = params
    return message


class Server:
    """One tarvix-lsp, with what it writes read message by message."""

    def __init__(self, program=None, env=None):
        self.process = subprocess.Popen([program or SERVER], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.buffer = b""

    def send(self, *messages):
        for message in messages:
            self.send_bytes(message if isinstance(message, bytes) else framed(message))

    def send_bytes(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def receive(self):
        """The next message, or None when the output ends; fails the test after WAIT_SECONDS."""
        while True:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                length = int(self.buffer[:end].split(b":")[1])
                if len(self.buffer) >= end + 4 + length:
                    body = self.buffer[end + 4:end + 4 + length]
                    self.buffer = self.buffer[end + 4 + length:]
                    return json.loads(body)
            ready, _, _ = select.select([self.process.stdout], [], [], WAIT_SECONDS)
            if not ready:
                raise AssertionError("tarvix-lsp said nothing for %d s" % WAIT_SECONDS)
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk

    def answer(self, id_):
        """The answer to request `id_`, passing over the notifications before it."""
        while True:
            message = self.receive()
            if message is None:
                raise AssertionError("tarvix-lsp ended before it answered %r" % id_)
            if "method" not in message and message.get("id") == id_:
                return message

    def notification(self, method):
        """The next notification of `method`, passing over what comes before it."""
        while True:
            message = self.receive()
            if message is None:
                raise AssertionError("tarvix-lsp ended before it sent %s" % method)
            if message.get("method") == method and "id" not in message:
                return message

    def next_error(self):
        while True:
            message = self.receive()
            if message is None:
                raise AssertionError("tarvix-lsp ended before it answered")
            if "error" in message:
                return message

    def initialize(self):
        self.send(request(1, "initialize", {"capabilities": {}}), notification("initialized", {}))
        self.answer(1)

    def end(self):
        """Closes the input; the exit status."""
        self.process.stdin.close()
        try:
            return self.process.wait(WAIT_SECONDS)
        finally:
            self.process.kill()
            self.process.stdout.close()
            self.process.stderr.close()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            if not stream.closed:
                stream.close()


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        self.addCleanup(self.server.close)

    def assertStillServes(self):
        self.server.send(request(900, "textDocument/hover",
                                 {"textDocument": {"uri": URI},
                                  "position": {"line": 0, "character": 0}}))
        self.assertIn("result", self.server.answer(900))


# What is sent after initialize, and the error code and id that answer it.
BAD_MESSAGES = [
    ("MalformedJson", framed('{"jsonrpc": "2.0", "id": 5, "method": '), PARSE_ERROR, None),
    ("NotJsonAtAll", framed("hello"), PARSE_ERROR, None),
    ("NotAnObject", framed("[1, 2]"), INVALID_REQUEST, None),
    ("NoJsonRpcVersion", framed({"id": 5, "method": "shutdown"}), INVALID_REQUEST, 5),
    ("WrongJsonRpcVersion", framed({"jsonrpc": "1.0", "id": 5, "method": "x"}), INVALID_REQUEST, 5),
    ("MethodNotAString", framed({"jsonrpc": "2.0", "id": 5, "method": 7}), INVALID_REQUEST, 5),
    ("IdAnObject", framed({"jsonrpc": "2.0", "id": {}, "method": "x"}), INVALID_REQUEST, None),
    ("NeitherRequestNorResponse", framed({"jsonrpc": "2.0", "id": 5}), INVALID_REQUEST, 5),
    ("UnknownMethod", framed(request(5, "textDocument/rename", {})), METHOD_NOT_FOUND, 5),
    ("UnknownDollarRequest", framed(request(5, "$/unknown", {})), METHOD_NOT_FOUND, 5),
    ("ParamsAString", framed({"jsonrpc": "2.0", "id": 5, "method": "textDocument/hover",
                              "params": "x"}), INVALID_PARAMS, 5),
    ("CodeActionWithoutDocument",
     framed(request(5, "textDocument/codeAction", {"range": {}})), INVALID_PARAMS, 5),
    ("HoverAtANegativeLine",
     framed(request(5, "textDocument/hover", {"textDocument": {"uri": URI},
                                              "position": {"line": -1, "character": 0}})),
     INVALID_PARAMS, 5),
    ("UnknownCommand", framed(request(5, "workspace/executeCommand", {"command": "rm"})),
     INVALID_PARAMS, 5),
    ("NumberBeyondEveryType", framed('{"jsonrpc":"2.0","id":5,"method":"x","params":{"a":1e999}}'),
     PARSE_ERROR, None),
    ("NestedDeeply", framed("[" * 100000 + "]" * 100000), INVALID_REQUEST, None),
    ("NotUtf8", framed(b'{"jsonrpc":"2.0","id":5,"method":"\xff"}'), PARSE_ERROR, 5),
    ("HeaderWithoutLength", b"Content-Type: x\r\n\r\n{}", PARSE_ERROR, None),
    ("LengthNotANumber", b"Content-Length: many\r\n\r\n{}", PARSE_ERROR, None),
    ("BodyWithoutHeader", b'{"jsonrpc":"2.0","id":5,"method":"shutdown"}', PARSE_ERROR, None),
]


class BadMessagesTest(ServerTest):
    """Each bad message gets its error, and the server serves the next message as before."""

    def test_each_gets_the_protocols_error(self):
        for name, data, code, id_ in BAD_MESSAGES:
            with self.subTest(name):
                server = Server()
                try:
                    server.initialize()
                    server.send_bytes(data)
                    error = server.next_error()
                    self.assertEqual(error["error"]["code"], code, error)
                    self.assertEqual(error.get("id"), id_, error)
                    self.assertIsInstance(error["error"]["message"], str)
                    server.send(request(2, "shutdown"), notification("exit"))
                    self.assertIn("result", server.answer(2))
                    self.assertEqual(server.end(), 0)
                finally:
                    server.close()

    def test_a_notification_of_an_unknown_method_is_passed_over(self):
        self.server.initialize()
        self.server.send(notification("workspace/unknown", {}), notification("$/setTrace", {}))
        self.assertStillServes()

    def test_a_notification_with_wrong_params_is_told_to_the_user(self):
        self.server.initialize()
        self.server.send(notification("textDocument/didOpen", {"textDocument": {"uri": URI}}))
        message = self.server.receive()
        self.assertEqual(message["method"], "window/showMessage")
        self.assertIn("languageId", message["params"]["message"])
        self.assertStillServes()

    def test_a_message_too_long_is_skipped(self):
        self.server.initialize()
        size = 65 * 1024 * 1024
        self.server.send_bytes(b"Content-Length: %d\r\n\r\n" % size)
        chunk = b" " * (1024 * 1024)
        for _ in range(size // len(chunk)):
            self.server.send_bytes(chunk)
        error = self.server.next_error()
        self.assertEqual(error["error"]["code"], INVALID_REQUEST)
        self.assertStillServes()


class LifecycleTest(ServerTest):
    def test_a_request_before_initialize(self):
        self.server.send(request(3, "textDocument/hover", {}))
        self.assertEqual(self.server.answer(3)["error"]["code"], NOT_INITIALIZED)

    def test_requests_after_shutdown(self):
        self.server.initialize()
        self.server.send(request(2, "shutdown"), request(3, "textDocument/hover", {}))
        self.server.answer(2)
        self.assertEqual(self.server.answer(3)["error"]["code"], INVALID_REQUEST)
        self.server.send(notification("exit"))
        self.assertEqual(self.server.end(), 0)

    def test_exit_without_shutdown(self):
        self.server.initialize()
        self.server.send(notification("exit"))
        self.assertEqual(self.server.end(), 1)

    def test_the_input_ends(self):
        self.server.initialize()
        self.assertEqual(self.server.end(), 1)

    def test_the_input_ends_inside_a_message(self):
        self.server.initialize()
        self.server.send_bytes(b"Content-Length: 100\r\n\r\n{\"jsonrpc\"")
        self.assertEqual(self.server.end(), 1)

    def test_the_input_ends_after_shutdown(self):
        self.server.initialize()
        self.server.send(request(2, "shutdown"))
        self.server.answer(2)
        self.assertEqual(self.server.end(), 0)

    def test_the_client_stops_reading(self):
        self.server.initialize()
        self.server.process.stdout.close()
        self.server.send(request(2, "textDocument/hover", {}))
        self.assertEqual(self.server.process.wait(WAIT_SECONDS), 1)


MODULE = "libtarvix-lsp-bus.so"
EDIT_COMMAND = "tarvix.editMsgBox"
# The sentence that the module itself says when the bus of the environment below is not there,
# which shows that it was loaded and ran.
NO_BUS = "Tarvix cannot reach the session bus to open the builder: "
NOT_LOADED = "Tarvix cannot open the builder, since its module did not load: "


def mapped(server, word):
    """Whether a file whose path holds `word` is mapped into the server."""
    with open("/proc/%d/maps" % server.process.pid) as maps:
        return word in maps.read()


def shared_object_without_the_factory():
    """A shared object of the system's that the server has loaded anyway."""
    found = subprocess.run(["ldd", SERVER], capture_output=True, text=True, check=True).stdout
    for line in found.splitlines():
        if line.strip().startswith("libgcc_s.so"):
            return line.split("=>")[1].split()[0]
    raise AssertionError("tarvix-lsp links no libgcc_s:\n" + found)


class BuilderModuleTest(unittest.TestCase):
    """With a display and a bus named, the dialog actions are offered at once, though the module
    that opens the builder, with Qt and libdbus, is loaded only when one is chosen; the bus named
    is not there, so that the module's own answer shows it ran."""

    def setUp(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        self.work = work
        self.env = dict(os.environ, DISPLAY=":99", DBUS_SESSION_BUS_ADDRESS="unix:path=%s/no-bus"
                        % work)
        self.env.pop("WAYLAND_DISPLAY", None)

    def start(self, program=None):
        server = Server(program, self.env)
        self.addCleanup(server.close)
        server.send(request(1, "initialize",
                            {"capabilities": {"workspace": {"applyEdit": True}}}),
                    notification("initialized", {}))
        commands = server.answer(1)["result"]["capabilities"]["executeCommandProvider"]["commands"]
        self.assertIn(EDIT_COMMAND, commands)
        return server

    def ask_builder(self, server):
        """What the user is told when Edit MsgBox… is chosen on a call."""
        server.send(notification("textDocument/didOpen",
                                 {"textDocument": {"uri": URI, "languageId": "vb", "version": 1,
                                                   "text": 'MsgBox "Saved."\n'}}))
        at = {"line": 0, "character": 2}
        server.send(request(2, "textDocument/codeAction",
                            {"textDocument": {"uri": URI}, "range": {"start": at, "end": at},
                             "context": {"diagnostics": []}}))
        edit = [action["command"] for action in server.answer(2)["result"]
                if action.get("command", {}).get("command") == EDIT_COMMAND]
        self.assertEqual(len(edit), 1)
        server.send(request(3, "workspace/executeCommand", edit[0]))
        self.assertIsNone(server.answer(3)["result"])
        return server.notification("window/showMessage")["params"]["message"]

    def assertEndsCleanly(self, server):
        server.send(request(9, "shutdown"), notification("exit"))
        self.assertIn("result", server.answer(9))
        self.assertEqual(server.end(), 0)

    def test_the_start_loads_no_qt_and_the_builder_loads_the_module(self):
        server = self.start()
        for library in ("libQt6", "libdbus-1", MODULE):
            self.assertFalse(mapped(server, library), library + " is loaded at the start")
        self.assertTrue(self.ask_builder(server).startswith(NO_BUS))
        self.assertTrue(mapped(server, MODULE))
        self.assertTrue(mapped(server, "libQt6DBus"))
        self.assertEndsCleanly(server)

    def test_where_the_module_is_found_or_why_not(self):
        built = os.path.join(os.path.dirname(os.path.abspath(SERVER)), MODULE)
        # Where a module is put beside the program, which is in bin/, what it is, and how the
        # answer begins and what it holds.
        cases = [
            ("Missing", None, None, NOT_LOADED, "No such file or directory"),
            ("NotASharedObject", "bin", b"MsgBox\n" * 100, NOT_LOADED, "invalid ELF header"),
            ("WithoutTheFactory", "bin", shared_object_without_the_factory(), NOT_LOADED,
             "undefined symbol: tarvix_lsp_builder_dialogs"),
            ("InstalledLayout", "lib/tarvix", built, NO_BUS, ""),
        ]
        for name, folder, module, begins, holds in cases:
            with self.subTest(name):
                root = tempfile.mkdtemp(dir=self.work)
                os.makedirs(os.path.join(root, "bin"))
                program = shutil.copy(SERVER, os.path.join(root, "bin"))
                if folder is not None:
                    os.makedirs(os.path.join(root, folder), exist_ok=True)
                    target = os.path.join(root, folder, MODULE)
                    if isinstance(module, bytes):
                        with open(target, "wb") as written:
                            written.write(module)
                    else:
                        shutil.copy(module, target)
                server = self.start(program)
                told = self.ask_builder(server)
                self.assertTrue(told.startswith(begins), told)
                self.assertIn(holds, told)
                # Ours is one sentence; the bus's reason is Qt's, as it gives it.
                self.assertTrue(begins != NOT_LOADED or told.endswith("."), told)
                self.assertEndsCleanly(server)


def main():
    global SERVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    args, rest = parser.parse_known_args()
    SERVER = args.server
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
