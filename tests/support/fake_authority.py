#!/usr/bin/env python3
"""A fake of the tax authority's employment income API for the submitter's tests, on 127.0.0.1 only.

It serves the CorpPass sign-in (CorpPassAuth, a login page that redirects to the callback with a
code, CorpPassToken) and Submit, checks the client headers on every API call and its token on
Submit, and answers each Submit as the scenario's next step says. Every status, envelope and message
text comes from the responses file. With --record, each request is appended as one JSON line
(method, path, headers, body). It prints "LISTENING <port>" first and exits after --lifetime seconds.
"""
import argparse
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--scenario", default="accept")
    parser.add_argument("--responses", required=True)
    parser.add_argument("--record")
    parser.add_argument("--lifetime", type=float, default=60)
    options = parser.parse_args()

    with open(options.responses, encoding="utf-8") as f:
        responses = json.load(f)
    if options.scenario not in responses["scenarios"]:
        sys.exit("unknown scenario " + options.scenario)
    steps = responses["scenarios"][options.scenario]
    lock = threading.Lock()
    state = {"submits": 0, "auth_state": None}

    def fill(value, **names):
        text = json.dumps(value)
        for key, replacement in names.items():
            text = text.replace("{" + key + "}", str(replacement))
        return json.loads(text)

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, status, body, content_type="application/json", headers=()):
            data = body if isinstance(body, bytes) else json.dumps(body).encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(data)

        def request_parts(self):
            path = self.path
            # A request through a proxy names the whole address.
            if path.startswith("http://") or path.startswith("https://"):
                parsed = urllib.parse.urlsplit(path)
                path = parsed.path + ("?" + parsed.query if parsed.query else "")
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("utf-8") if length else ""
            if options.record:
                line = json.dumps({"method": self.command, "path": path,
                                   "headers": {k: v for k, v in self.headers.items()}, "body": body})
                with lock, open(options.record, "a", encoding="utf-8") as f:
                    f.write(line + "\n")
            return urllib.parse.urlsplit(path), body

        def client_ok(self):
            return (self.headers.get("X-IBM-Client-Id") == responses["client_id"]
                    and self.headers.get("X-IBM-Client-Secret") == responses["client_secret"])

        def do_GET(self):
            url, _ = self.request_parts()
            query = urllib.parse.parse_qs(url.query)
            path = url.path.lower()
            if path.endswith("/authentication/corppassauth"):
                if not self.client_ok():
                    return self.answer(401, responses["auth_refused"])
                callback = query.get("callback_url", [""])[0]
                auth_state = query.get("state", [""])[0]
                with lock:
                    state["auth_state"] = auth_state
                port = self.server.server_address[1]
                login = "http://127.0.0.1:%d/login?%s" % (port, urllib.parse.urlencode(
                    {"state": auth_state, "callback_url": callback}))
                return self.answer(200, fill(responses["auth_answer"], login_url=login))
            if path == "/login":
                callback = query.get("callback_url", [""])[0]
                separator = "&" if "?" in callback else "?"
                target = callback + separator + urllib.parse.urlencode(
                    {"code": responses["code"], "state": query.get("state", [""])[0]})
                return self.answer(302, b"", "text/plain", [("Location", target)])
            return self.answer(404, {"message": "Not found"})

        def do_POST(self):
            url, body = self.request_parts()
            path = url.path.lower()
            if path.endswith("/authentication/corppasstoken"):
                if not self.client_ok():
                    return self.answer(401, responses["auth_refused"])
                try:
                    sent = json.loads(body)
                except ValueError:
                    sent = {}
                with lock:
                    expected_state = state["auth_state"]
                if sent.get("code") != responses["code"] or sent.get("state") != expected_state:
                    return self.answer(200, responses["token_refused"])
                return self.answer(200, fill(responses["token_answer"], token=responses["token"]))
            if path.endswith("/empincomerecords/submit"):
                if not self.client_ok() or self.headers.get("access_token") != responses["token"]:
                    return self.answer(401, responses["unauthorized"])
                with lock:
                    number = state["submits"]
                    state["submits"] += 1
                step = steps[min(number, len(steps) - 1)]
                return self.submit_step(step, body, number + 1)
            return self.answer(404, {"message": "Not found"})

        def submit_step(self, step, body, number):
            action = step["do"]
            if action == "delay":
                time.sleep(step["seconds"])
                return self.submit_step(step["then"], body, number)
            if action == "drop":
                self.close_connection = True
                self.connection.shutdown(2)
                return None
            if action == "oversized":
                return self.answer(200, b" " * (step["megabytes"] * 1024 * 1024))
            if action == "raw":
                return self.answer(step["http"], responses[step["body"]].encode("utf-8"), "text/html")
            if action == "status":
                return self.answer(step["http"], responses[step["body"]])
            try:
                inputs = json.loads(body)
            except ValueError:
                inputs = {}
            envelope = dict(responses["accept" if action == "accept" else "reject"])
            for form in ("ir8a", "ir8s", "a8a", "a8b"):
                text = inputs.get(form + "Input", "")
                if not text:
                    continue
                if action == "accept" and form not in step.get("errors", []):
                    envelope[form] = {"output": fill(responses["form_output"], records=text.count("\r\n"),
                                                     form=form, submit=number), "errors": []}
                else:
                    envelope[form] = {"output": {}, "errors": responses["form_errors"]}
            return self.answer(step.get("http", 200), envelope)

    server = ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    server.daemon_threads = True
    print("LISTENING %d" % server.server_address[1], flush=True)
    timer = threading.Timer(options.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
