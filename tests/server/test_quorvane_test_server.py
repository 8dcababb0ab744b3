#!/usr/bin/env python3
"""Checks of the test server's own helpers against the examples of docs/protocol.md."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quorvane_test_server as server  # noqa: E402


class FakeSocket:
    def __init__(self):
        self.sent = b""

    def sendall(self, data):
        self.sent += data


class HelperTest(unittest.TestCase):
    def test_unscramble_undoes_the_documented_example(self):
        self.assertEqual(server.unscramble(b"12m1T34"), b"abc")
        self.assertEqual(server.unscramble(b"5099"), b"")

    def test_unscramble_refuses_bad_frames(self):
        for frame in (b"123", b"x1abc12", b"09ab12", b"12ab1x"):
            with self.assertRaises(server.ScenarioFailed):
                server.unscramble(frame)

    def test_fragments_join_to_type_length_and_payload(self):
        sock = FakeSocket()
        server.Connection(sock).send_fragmented(125, b"abc", [0, 2, 7])
        pieces, data = [], sock.sent
        while data:
            length, msg_type = struct.unpack("<HB", data[:3])
            self.assertEqual(msg_type, server.SC_FRAGMENT)
            pieces.append(data[3 : 3 + length])
            data = data[3 + length :]
        self.assertEqual([len(p) for p in pieces], [0, 2, 5, 1])
        self.assertEqual(b"".join(pieces), bytes([125]) + struct.pack("<I", 3) + b"abc")


if __name__ == "__main__":
    unittest.main()
