#!/usr/bin/env python3
"""A local SMTP server for the mail tests, on 127.0.0.1 only, built on aiosmtpd.

--mode plain, starttls (offered, and required before anything else) or tls (TLS from the first
byte), with --cert and --key for the TLS modes. With --user and --password every message needs
AUTH; the mechanism and login used are recorded. Recipients named with --refuse get 550.

Each accepted message is stored under --store in a folder of its own (0001, 0002, ...):
message.eml as received, attachments/<file name> decoded, and meta.json last, holding the
envelope, whether TLS was on, the login, the decoded headers, the text body and the attachments.
It prints "LISTENING <port>" once it accepts connections and exits after --lifetime seconds.

With --parse FILE --store FOLDER it only parses one .eml file into FOLDER the same way.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import warnings

try:
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
except ImportError:  # --parse needs only the standard library
    SMTP = None


def store_message(folder, raw, envelope_info):
    attachments_folder = os.path.join(folder, "attachments")
    os.makedirs(attachments_folder, exist_ok=True)
    with open(os.path.join(folder, "message.eml"), "wb") as f:
        f.write(raw)
    message = email.message_from_bytes(raw, policy=email.policy.default)
    body = None
    attachments = []
    for part in message.walk():
        if part.is_multipart():
            continue
        filename = part.get_filename()
        if filename is not None:
            path = os.path.join(attachments_folder, "%02d" % len(attachments))
            with open(path, "wb") as f:
                f.write(part.get_payload(decode=True) or b"")
            attachments.append({"filename": filename, "content_type": part.get_content_type(), "file": path})
        elif part.get_content_type() == "text/plain" and body is None:
            body = part.get_content()
    meta = dict(envelope_info)
    meta["headers"] = [[name, str(value)] for name, value in message.items()]
    meta["defects"] = [str(d) for part in message.walk() for d in part.defects]
    meta["body"] = body
    meta["attachments"] = attachments
    temporary = os.path.join(folder, "meta.json.tmp")
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(meta, f)
    os.replace(temporary, os.path.join(folder, "meta.json"))


def serve(options):
    if SMTP is None:
        sys.exit("aiosmtpd is not installed for " + sys.executable)
    warnings.simplefilter("ignore")
    context = None
    if options.mode in ("starttls", "tls"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(options.cert, options.key)
    refused = {address.lower() for address in options.refuse}
    counter = {"messages": 0}

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.lower() in refused:
                return "550 5.1.1 <%s>: Recipient address rejected" % address
            envelope.rcpt_tos.append(address)
            return "250 2.1.5 OK"

        async def handle_DATA(self, server, session, envelope):
            counter["messages"] += 1
            folder = os.path.join(options.store, "%04d" % counter["messages"])
            tls = server.transport is not None and server.transport.get_extra_info("ssl_object") is not None
            auth = session.auth_data if session.authenticated else None
            store_message(folder, envelope.original_content, {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "tls": tls,
                "auth": auth,
            })
            return "250 2.0.0 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword)
                and auth_data.login.decode("utf-8", "replace") == options.user
                and auth_data.password.decode("utf-8", "replace") == options.password):
            return AuthResult(success=True, auth_data={"mechanism": mechanism, "login": options.user})
        return AuthResult(success=False, handled=False)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", options.port))
    listener.listen(16)

    def factory():
        return SMTP(Handler(), hostname="localhost",
                    tls_context=context if options.mode == "starttls" else None,
                    require_starttls=options.mode == "starttls",
                    authenticator=authenticator if options.user else None,
                    auth_required=bool(options.user),
                    auth_require_tls=options.mode == "starttls",
                    loop=loop)

    loop.run_until_complete(loop.create_server(factory, sock=listener,
                                               ssl=context if options.mode == "tls" else None))
    print("LISTENING %d" % listener.getsockname()[1], flush=True)
    loop.call_later(options.lifetime, loop.stop)
    loop.run_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=("plain", "starttls", "tls"), default="plain")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--store", required=True)
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--parse")
    options = parser.parse_args()
    if options.parse:
        with open(options.parse, "rb") as f:
            store_message(options.store, f.read(), {})
        return
    serve(options)


if __name__ == "__main__":
    main()
