# SPDX-License-Identifier: MIT
"""A small client of the protocol for the tests: frames messages, sends
requests and notifications, and reads the server's messages one at a time."""
import json
import os
import select
import subprocess
import sys

# How long a test waits for a message that does not come before it fails.
WAIT = 20


class Client:
    def __init__(self, env=None, cwd=None, command=None):
        # Unbuffered, so that a wait on the pipe sees every byte not yet read.
        self.p = subprocess.Popen(command or [sys.executable, "-m", "ctlword.lsp"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=cwd, bufsize=0)
        self.next_id = 0
        self.pending = []  # notifications read while waiting for a response

    def raw(self, data):
        self.p.stdin.write(data)
        self.p.stdin.flush()

    def send(self, message):
        body = json.dumps({"jsonrpc": "2.0", **message}).encode()
        self.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def _bytes(self, n):
        out = b""
        while len(out) < n:
            ready, _, _ = select.select([self.p.stdout], [], [], WAIT)
            assert ready, f"no message from the server in {WAIT} s"
            more = self.p.stdout.read(n - len(out))
            assert more, "the server closed its output"
            out += more
        return out

    def _line(self):
        line = b""
        while not line.endswith(b"\n"):
            line += self._bytes(1)
        return line

    def read(self):
        length = None
        while True:
            line = self._line()
            assert line, "the server closed its output"
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.partition(b":")
            assert name == b"Content-Length", line
            length = int(value)
        return json.loads(self._bytes(length))

    def request(self, method, params=None):
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params})
        return self.response(self.next_id)

    def response(self, id):
        while True:
            message = self.read()
            if message.get("id") == id and "method" not in message:
                return message
            self.pending.append(message)

    def notify(self, method, params=None):
        self.send({"method": method, "params": params})

    def notification(self, method):
        """The next notification of that method, read or waiting."""
        for k, message in enumerate(self.pending):
            if message.get("method") == method:
                return self.pending.pop(k)["params"]
        while True:
            message = self.read()
            if message.get("method") == method:
                return message["params"]
            self.pending.append(message)

    def initialize(self, options=None, root=None):
        result = self.request("initialize", {"processId": os.getpid(), "rootUri": root, "capabilities": {},
                                             "initializationOptions": options})
        self.notify("initialized", {})
        return result

    def open(self, uri, text, language="c"):
        self.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": language, "version": 1,
                                                              "text": text}})
        return self.notification("textDocument/publishDiagnostics")

    def hover(self, uri, line, character):
        return self.request("textDocument/hover", {"textDocument": {"uri": uri},
                                                   "position": {"line": line, "character": character}})["result"]

    def close(self):
        """shutdown and exit, as the protocol ends a session; the exit status."""
        assert self.request("shutdown")["result"] is None
        self.notify("exit")
        self.p.stdin.close()
        status = self.p.wait(10)
        self.stderr = self.p.stderr.read()
        return status
