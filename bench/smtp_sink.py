#!/usr/bin/env python3
"""The benchmarks' SMTP sink on 127.0.0.1: accepts every message and keeps nothing but a count.

Prints "LISTENING <port>" once it accepts connections and exits after --lifetime seconds, or when
its standard input closes (the benchmark that started it has gone).
"""
import argparse
import asyncio
import socket
import sys
import warnings

from aiosmtpd.smtp import SMTP


class Discard:
    async def handle_DATA(self, server, session, envelope):
        return "250 2.0.0 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=600)
    options = parser.parse_args()
    warnings.simplefilter("ignore")
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    # Named as TCP, so that asyncio sets TCP_NODELAY on each accepted connection: without it a reply
    # of several lines (EHLO's) waits for the client's delayed acknowledgement, 40 ms a mail.
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM, socket.IPPROTO_TCP)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    loop.run_until_complete(loop.create_server(lambda: SMTP(Discard(), hostname="localhost", loop=loop),
                                               sock=listener))
    print("LISTENING %d" % listener.getsockname()[1], flush=True)
    loop.add_reader(sys.stdin.fileno(), lambda: loop.stop() if not sys.stdin.buffer.read1(1) else None)
    loop.call_later(options.lifetime, loop.stop)
    loop.run_forever()


if __name__ == "__main__":
    main()
