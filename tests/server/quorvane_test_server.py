#!/usr/bin/env python3
"""A scripted game server for the client's integration tests.

Written from the protocol notes (docs/protocol.md), not from the client's code. It listens on a
loopback port, prints "port N" on its standard output, accepts one connection and plays one scenario:
server messages to send and client messages to expect. It prints a line for each point a test may wait
for, and exits with 0 when the client did what the scenario expects, else with 1 and the reason on its
standard error.
"""

import argparse
import math
import signal
import socket
import struct
import sys
import time

HEADER = struct.Struct("<HB")
MAX_PAYLOAD = 0xFFFF

# Client types (docs/protocol.md).
CS_PONG = 1
CS_GETSTNGOODS = 7
CS_UNDOCK = 9
CS_BUY = 11
CS_SELLREG = 13
CS_GETITEMDESC = 14
CS_GETSTNSHIPS = 18
CS_UPDATEGOODSRECORD = 42
CS_GETVENDLIST = 26
CS_GETVENDITEMS = 78
CS_USEITEM = 22
CS_EQUIP = 16
CS_GETGALMAP = 40
CS_SELECTSHIP = 19
CS_TARGET = 23
CS_RETARGETOPTION = 100
CS_SOBPOSITION = 245
CS_DOCK = 246
CS_JUMP = 248
CS_SELECTCHARACTER = 56
CS_OPTIONS = 108
CS_CHARACTERCREATE = 57
CS_GETMODSYSTEMPARAMETERS = 167
CS_DOINEEDSKILLINFOS = 163
CS_SKILLPOINTDEBT = 145
CS_GETOWNERSHIPSLOTS = 148
CS_GET_SERVER_GLOBALS = 240
CS_SECURE_LOGON = 242
CS_LOGOUT = 243
CS_RPING = 244
CS_REQUESTVISAGE = 81
CS_MADETEXTENTRY = 38
CS_TEXTMESSAGE = 15
CS_HELPMSG = 50
CS_REQUEST_ITEM_RARITIES_BULK = 251
CS_CREATEACCOUNT = 87
CS_REFER = 89

# Server types.
SC_PING = 1
SC_HELLO = 2
SC_ALERT = 7
SC_NEWSOB = 8
SC_NEWCONTROL = 9
SC_SOBPOSITION = 11
SC_SOBGONE = 12
SC_SHIELDS = 13
SC_CREDITS = 14
SC_TEXTMESSAGE = 16
SC_ITEM_RARITIES_BULK = 175
SC_STNGOOD = 17
SC_DOCK = 18
SC_STNGOODEOF = 56
SC_UNDOCK = 19
SC_DEATH = 20
SC_ITEM = 21
SC_ITEMQUANT = 22
SC_GALAXY = 24
SC_NEWDOCKEDSOB = 25
SC_GALMAP = 45
SC_QUICKKEY = 49
SC_SOBLOCATION = 53
SC_PROPERTYREPORT = 54
SC_PROPERTYREPORTFINI = 55
SC_LOGINFAIL = 58
SC_OPENURL = 63
SC_CHARACTERLIST = 64
SC_DISCONNECT = 67
SC_UPDATECLIENT = 68
SC_GALAXYLISTEND = 87
SC_ITEMLIST = 91
SC_NUDGE = 97
SC_SELECTITEMS = 104
SC_OPENINVENTORY = 116
SC_FRAGMENT = 103
SC_VISUALINDICATORPOSITION = 124
SC_SERVEROPTIONS = 125
SC_SERVERGLOBALS = 127
SC_UPDATETARGET = 129
SC_RPONG = 131
SC_SENDSKILLS = 181
SC_SKILL = 60
SC_SKILLPOINTS = 62
SC_NOTIFICATION = 135
SC_STORYBOX = 153
SC_KILLS = 15
SC_ADVSKILLPOINTS = 166
CS_ACQUIRESKILL = 55
SC_MISSIONLIST = 76
SC_DOMSTATE = 71
SC_INFLUENCERANKINGS = 188
SC_MISSIONDETAILS = 77
CS_OPENMISSION = 62
CS_MYMISSIONS = 66
CS_GETLOCKOUTLIST = 149
CS_REQUESTGUIDES = 164
CS_GETANNOUNCEMENTMSG = 75
SC_LOCKOUTLIST = 167
SC_VISAGE = 95
SC_TEXTENTRY = 42
SC_MODALMSG = 189
SC_LISTSELECTION = 41
SC_SOBXML = 57
SC_FRIENDS = 105
CS_STALKERMSG = 49
CS_SETQUICKKEY = 43
CS_MADELISTSELECTION = 37
CS_SETSOBXML = 53
SC_MTXRESULT = 178
SC_AVAILABLEOFFERS = 183
SC_ACCOUNTINFO = 186
CS_BUYSUBSCRIPTION = 161
CS_GAMESTOREPURCHASE = 171
# The high feature word's store bits: 29 shows the store button, 19 enables SPEX.
HIGH_FEATURE_STORE = 1 << 29
HIGH_FEATURE_SPEX = 1 << 19
SC_MODSYSTEMSTATE = 191
SC_ACCOUNTCREATED = 100
SC_REFER = 102
SC_SENDNEWS = 122

HIGH_VERSION_BYTES = 0x800000
HIGH_BUILD = 0x80000000
LOW_SCRAMBLE_VERSION = 0x80000000
# The server accepts this client's characters (without it the character selection refuses to show them).
LOW_CHARACTERS_ACCEPTED = 0x01000000


class ScenarioFailed(Exception):
    pass


def say(line):
    print(line, flush=True)


def cstring(text):
    return text.encode("latin-1") + b"\0"


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.in_game = False
        # In the game the mission tracker asks for the player's missions on its own clock, again after the
        # client's missions were reset (a slow run reaches that tracker tick before the scenario ends): those
        # asks are passed over, unless a scenario follows the missions.
        self.pass_over_missions_ask = True
        # The player's missions' flags as the server keeps them, by mission id (none: 0).
        self.mission_flags = {}
        self.pending = b""

    def send_packet(self, msg_type, payload=b""):
        if len(payload) > MAX_PAYLOAD:
            raise ValueError("payload too long for one packet")
        self.sock.sendall(HEADER.pack(len(payload), msg_type) + payload)

    def send_raw(self, data):
        self.sock.sendall(data)

    def send_fragmented(self, msg_type, payload, cuts):
        """Sends one message as type-103 pieces cut at the given offsets of the joined bytes."""
        joined = bytes([msg_type]) + struct.pack("<I", len(payload)) + payload
        edges = [0] + sorted(cuts) + [len(joined)]
        for start, end in zip(edges, edges[1:]):
            self.send_packet(SC_FRAGMENT, joined[start:end])

    def _fill(self, count):
        while len(self.pending) < count:
            data = self.sock.recv(65536)
            if not data:
                return False
            self.pending += data
        return True

    def read_packet(self):
        """The next client packet as (type, payload), or None when the client closed. Once logged on the client
        asks for the neurobinding parameters; once in the game it measures its ping and asks for its content
        guides on its own clocks, its team page asks for the team's login message whenever it refreshes, and its
        tracker asks for the missions: those packets are passed over."""
        while True:
            packet = self._read_any_packet()
            if packet is not None and packet[0] == CS_GETMODSYSTEMPARAMETERS:
                continue
            if packet is None or not self.in_game:
                return packet
            if packet[0] in (CS_RPING, CS_REQUESTGUIDES, CS_GETANNOUNCEMENTMSG):
                continue
            if packet[0] == CS_MYMISSIONS and self.pass_over_missions_ask:
                continue
            return packet

    def _read_any_packet(self):
        if not self._fill(HEADER.size):
            if self.pending:
                raise ScenarioFailed("client closed inside a header")
            return None
        length, msg_type = HEADER.unpack(self.pending[: HEADER.size])
        if not self._fill(HEADER.size + length):
            raise ScenarioFailed("client closed inside a packet")
        payload = self.pending[HEADER.size : HEADER.size + length]
        self.pending = self.pending[HEADER.size + length :]
        return msg_type, payload

    def expect(self, msg_type):
        packet = self.read_packet()
        if packet is None:
            raise ScenarioFailed("expected client type %d, the client closed" % msg_type)
        if packet[0] != msg_type:
            raise ScenarioFailed("expected client type %d, got %d" % (msg_type, packet[0]))
        return packet[1]

    def expect_skipping(self, msg_type, skipped):
        """The next packet of the type, passing over packets of the skipped types (reports the client
        sends on its own clock)."""
        while True:
            packet = self.read_packet()
            if packet is None:
                raise ScenarioFailed("expected client type %d, the client closed" % msg_type)
            if packet[0] == msg_type:
                return packet[1]
            if packet[0] not in skipped:
                raise ScenarioFailed("expected client type %d, got %d" % (msg_type, packet[0]))

    def expect_end(self):
        packet = self.read_packet()
        if packet is not None:
            raise ScenarioFailed("expected the client to close, got type %d" % packet[0])


class Reader:
    def __init__(self, payload):
        self.payload = payload
        self.at = 0

    def take(self, count):
        if self.at + count > len(self.payload):
            raise ScenarioFailed("client payload too short: %d bytes wanted at %d of %d (%s)"
                                 % (count, self.at, len(self.payload), self.payload.hex()))
        data = self.payload[self.at : self.at + count]
        self.at += count
        return data

    def u8(self):
        return self.take(1)[0]

    def i16(self):
        return struct.unpack("<h", self.take(2))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def string(self):
        end = self.payload.find(b"\0", self.at)
        if end < 0:
            raise ScenarioFailed("client string not terminated")
        text = self.payload[self.at : end]
        self.at = end + 1
        return text

    def done(self):
        if self.at != len(self.payload):
            raise ScenarioFailed("%d unexpected bytes at the end" % (len(self.payload) - self.at))


def unscramble(frame):
    """Undoes the login scrambling: two digits of a, the text, two digits of b."""
    if len(frame) < 4 or not frame[:2].isdigit() or not frame[-2:].isdigit():
        raise ScenarioFailed("bad scrambled frame")
    a, b = int(frame[:2]), int(frame[-2:])
    if not (10 <= a <= 99 and 10 <= b <= 99):
        raise ScenarioFailed("scramble parameters out of range")
    text = bytearray()
    for i, s in enumerate(frame[2:-2]):
        if 0x20 <= s <= 0x7E:
            text.append(0x20 + (s - 0x20 - (a + i * b) % 95) % 95)
        else:
            text.append(s)
    return bytes(text)


def globals_payload(stamp, high, low, extra):
    return struct.pack("<QIII", stamp, high, low, extra)


def options_payload(pairs):
    return b"".join(cstring(k) + cstring(v) for k, v in pairs)


def answer_globals(conn, high=0, low=0):
    conn.expect(CS_GET_SERVER_GLOBALS)
    say("asked-for-globals")
    conn.send_packet(SC_SERVERGLOBALS, globals_payload(77, high, low, 0))


# The low feature word's bit under which hulls carry their cloak colour and pattern.
LOW_CLOAK_LOOK = 0x2000000
# A team's flag kind that names a flag image by number.
FLAG_BY_NUMBER = 0xFE

# New objects with feature words 0 (docs/protocol.md, "Space objects"): type, id, base block, own fields.
KIND_PLANET = 1
KIND_MOON = 2
KIND_SUN = 3
KIND_SHIP = 4
KIND_WORMHOLE = 8
KIND_STATION = 9
KIND_ASTEROID = 14
KIND_USER_BASE = 15
KIND_DRONE = 16


def base_block(kind, sob_id, x, y, name, owner=-1, signature=2.0, visage_id=0, size=20):
    """Position (full form), then the flags byte: the name, the visage id when one is named, and the owner in
    the extended flags."""
    block = struct.pack("<BiiihdI", kind, sob_id, x, y, size, signature, 100)
    flags = 0x2 | (0x10 if visage_id != 0 else 0) | (0x80 if owner != -1 else 0)
    block += struct.pack("<B", flags) + cstring(name)
    if visage_id != 0:
        block += struct.pack("<i", visage_id)
    if owner != -1:
        block += struct.pack("<Bi", 0x4, owner)
    return block


def hull_block(cloak_look=None, team=None):
    """Dampening, cloak, visibility; the cloak look (colour, pattern) when the globals' low word has
    LOW_CLOAK_LOOK; the team: 0, or (id, name, image flag number); drift and animation modes; 16 slot counts."""
    block = struct.pack("<ddd", 0.0, 0.0, 1.0)
    if cloak_look is not None:
        block += struct.pack("<IB", *cloak_look)
    if team is None:
        block += struct.pack("<i", 0)
    else:
        team_id, team_name, flag_number = team
        block += struct.pack("<i", team_id) + cstring(team_name) + struct.pack("<Bh", FLAG_BY_NUMBER, flag_number)
    return block + struct.pack("<BB", 0, 0) + struct.pack("<16i", *([0] * 16))


def ship_state(sob_id, x, y, name, heading=0.0, owner=-1, relation=0, max_speed=1.0, signature=2.0, visage_id=0,
               cloak_look=None, team=None, size=20):
    """A ship: heading, shield, speed, turn speed, acceleration; steering; signature ceiling; a pullable
    ship of level 1; type and class; no extra flags; its relation to the player."""
    return (base_block(KIND_SHIP, sob_id, x, y, name, owner, signature, visage_id, size) +
            hull_block(cloak_look, team) +
            struct.pack("<dddddBBdBh", heading, 100.0, max_speed, 0.01, 0.001, 0, 0, 1.0, 0x1, 1) +
            cstring("Skiff") + cstring("Scout") + struct.pack("<Bb", 0, relation))


def station_state(sob_id, x, y, name, signature=2.0, visage_id=0):
    return base_block(KIND_STATION, sob_id, x, y, name, signature=signature, visage_id=visage_id) + hull_block()


def user_base_fields(docking=0, construction=0, management=0):
    """The player-base fields: the three privileges, no expanders, trade bay or colony, base value and value 0,
    not inert, the text flag set (no text follows)."""
    return struct.pack("<BBBBBBbhBB", docking, construction, management, 0, 0, 0, 0, 0, 0, 1)


def user_base_state(sob_id, x, y, name, docking=7, construction=0, management=0, signature=2.0, visage_id=0):
    """A base its players run: the hull and the player-base fields."""
    return (base_block(KIND_USER_BASE, sob_id, x, y, name, signature=signature, visage_id=visage_id) + hull_block() +
            user_base_fields(docking, construction, management))


def drone_state(sob_id, x, y, name, visage_id=0):
    """A drone: the hull, the player-base fields (no privileges, expanders, trade bay or colony; the text
    flag set), then its speed, no master and the two flag bytes."""
    return (base_block(KIND_DRONE, sob_id, x, y, name, visage_id=visage_id) + hull_block() + user_base_fields() +
            struct.pack("<diBB", 0.0, -1, 0, 0))


def moon_state(sob_id, x, y, name, visage_id=0):
    """A moon that does not orbit: spin and heading, the orbit byte 0."""
    return base_block(KIND_MOON, sob_id, x, y, name, visage_id=visage_id) + struct.pack("<ddB", 0.0, 0.0, 0)


def asteroid_state(sob_id, x, y, name, visage_id=0):
    """An asteroid as a moon, then its wreckage byte 0."""
    return base_block(KIND_ASTEROID, sob_id, x, y, name, visage_id=visage_id) + struct.pack(
        "<ddBB", 0.0, 0.0, 0, 0)


def wormhole_state(sob_id, x, y, name, link=0, signature=2.0, visage_id=0):
    """Spin and heading, the link, a byte and the two state flags."""
    return base_block(KIND_WORMHOLE, sob_id, x, y, name, signature=signature, visage_id=visage_id) + struct.pack(
        "<ddiBBB", 0.0, 0.0, link, 0, 0, 0)


def sun_state(sob_id, x, y, name, signature=2.0, visage_id=0, size=20):
    """A sun that does not orbit: spin and heading, the orbit byte 0."""
    return base_block(KIND_SUN, sob_id, x, y, name, signature=signature, visage_id=visage_id, size=size) + struct.pack(
        "<ddB", 0.0, 0.0, 0)


def planet_state(sob_id, x, y, name, signature=2.0, visage_id=0):
    """A planet that does not orbit: spin and heading, the orbit byte 0, three values and a flag."""
    return base_block(KIND_PLANET, sob_id, x, y, name, signature=signature, visage_id=visage_id) + struct.pack(
        "<ddBiiiB", 0.0, 0.0, 0, 0, 0, 0, 0)


def galmap_payload(galaxy_id, name, x, y, links, show=False):
    """SC_galmap: one galaxy record of the list, no point of interest; shown on the map when asked."""
    return (struct.pack("<i", galaxy_id) + cstring(name) + struct.pack("<ddBii", x, y, 0, 0, -2) + cstring("") +
            struct.pack("<iiiBBdh", 0, 0, -1, 0, 0, 0.25, len(links)) + struct.pack("<%di" % len(links), *links) +
            struct.pack("<BBBBBBBBBB", 1, 2, 0, 0, 1, 0, 0, 0, 1 if show else 0, 0))


def galaxy_payload(galaxy_id, name, keep_id, arrival=True):
    """SC_galaxy: the galaxy the player is in; on arrival every object but keep_id leaves, no music."""
    payload = (struct.pack("<Bii", 1 if arrival else 0, galaxy_id, keep_id) + cstring(name) +
               struct.pack("<ddBii", 10.0 * galaxy_id, 5.0, 0, 0, -2) + cstring("") +
               struct.pack("<iiiIdd", 0, 0, -1, 0x80102030, 1.0, 0.5) +
               struct.pack("<BBBBBBBBBBi", 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0))
    if arrival:
        payload += cstring("") + cstring("")
    return payload + struct.pack("<B", 0)


def send_world(conn, objects, ship_id):
    """The player's ship first: control of it, then every object of the galaxy."""
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", ship_id))
    for state in objects:
        conn.send_packet(SC_NEWSOB, state)


def expect_logon(conn, args):
    """The secure logon with the credentials the test typed and this client's version fields. A client that
    waited its two seconds for the globals without seeing them (a loaded machine) logs on without the
    version fields, as it must: that logon is taken too."""
    logon = Reader(conn.expect(CS_SECURE_LOGON))
    login = unscramble(logon.string()).decode("latin-1")
    password = unscramble(logon.string()).decode("latin-1")
    if (login, password) != (args.login, args.password):
        raise ScenarioFailed("wrong credentials")
    if logon.at == len(logon.payload):
        print("the logon came before the globals were seen: no version fields", file=sys.stderr)
    else:
        version = bytes(logon.take(3))
        build = logon.i32()
        scramble_version = logon.i32()
        logon.done()
        if version != b"\x01\x00\x00" or build != 1 or scramble_version != 1:
            raise ScenarioFailed("wrong version fields")
    say("logged-on")


def ping_and_expect_pong(conn):
    conn.send_packet(SC_PING, struct.pack("<ii", 1, 2))
    pong = conn.expect(CS_PONG)
    if pong != bytes.fromhex("010000000200000040000000000000000000"):
        raise ScenarioFailed("wrong pong " + pong.hex())
    say("ponged")


def scenario_logon(conn, args):
    answer_globals(conn, HIGH_VERSION_BYTES | HIGH_BUILD, LOW_SCRAMBLE_VERSION)
    expect_logon(conn, args)
    ping_and_expect_pong(conn)
    conn.expect(CS_LOGOUT)
    conn.expect_end()


def character_list_payload(characters, slots):
    """Plain entries (id and name: too few bytes for the extended ones), then the account's slots. Characters
    given with a visage id make extended entries instead: level 1, no credits, no description, the visage
    as the preview."""
    if any(len(character) > 2 for character in characters):
        entries = b"".join(struct.pack("<i", character[1]) + cstring(character[0]) + struct.pack("<iq", 1, 0) +
                           cstring("") + struct.pack("<i", character[2] if len(character) > 2 else -1)
                           for character in characters)
    else:
        entries = b"".join(struct.pack("<i", character_id) + cstring(name) for name, character_id in characters)
    return struct.pack("<h", len(characters)) + entries + struct.pack("<h", slots)


# While the character list shows, its previews ask for the characters' visages.
LOGIN_UNASKED = (CS_REQUESTVISAGE,)


def list_characters(conn, characters):
    """The account's characters, and a ping: once it is answered the client holds the list. Returns the
    visage ids the list's previews asked for meanwhile (for the object -1), in order and without repeats."""
    conn.send_packet(SC_CHARACTERLIST, character_list_payload(characters, 5))
    conn.send_packet(SC_PING, struct.pack("<ii", 3, 3))
    asked = []
    while True:
        packet = conn.read_packet()
        if packet is None:
            raise ScenarioFailed("expected client type %d, the client closed" % CS_PONG)
        if packet[0] == CS_PONG:
            break
        if packet[0] != CS_REQUESTVISAGE:
            raise ScenarioFailed("expected client type %d, got %d" % (CS_PONG, packet[0]))
        request = Reader(packet[1])
        visage_id, object_id = request.i32(), request.i32()
        request.done()
        if object_id != -1:
            raise ScenarioFailed("a preview asked for visage %d of object %d" % (visage_id, object_id))
        if visage_id not in asked:
            asked.append(visage_id)
    say("listed %d" % len(characters))
    return asked


def parse_characters(text):
    """"Alpha:11,Beta:12" as [("Alpha", 11), ("Beta", 12)]; empty for no characters. A third number is the
    character's visage: "Alpha:11:101" as ("Alpha", 11, 101)."""
    characters = []
    for entry in filter(None, text.split(",")):
        name, character_id, *visage = entry.split(":")
        characters.append((name, int(character_id)) + tuple(int(value) for value in visage))
    return characters


def expect_character_create(conn, name):
    """The new-character form's message: the typed name, faction 1, ship 1."""
    create = Reader(conn.expect_skipping(CS_CHARACTERCREATE, LOGIN_UNASKED))
    created = (create.string().decode("latin-1"), create.u8(), create.u8())
    create.done()
    if created != (name, 1, 1):
        raise ScenarioFailed("wrong character creation %r" % (created,))
    say("created %s" % name)


def say_previews(asked):
    """The visages the character previews asked for, when they asked."""
    if asked:
        say("previews asked for " + " ".join(str(visage_id) for visage_id in asked))


def scenario_characters(conn, args):
    """The way in from the login screen: the logon with the typed credentials, the account's characters (with
    --create, none: the player creates that one, which the server then lists alone), the player's choice, the
    hello and the client's question about its skill list, a ping, and the logout when the window closes."""
    answer_globals(conn, HIGH_VERSION_BYTES | HIGH_BUILD, LOW_SCRAMBLE_VERSION | LOW_CHARACTERS_ACCEPTED)
    expect_logon(conn, args)
    characters = parse_characters(args.characters)
    say_previews(list_characters(conn, characters))
    if args.create:
        expect_character_create(conn, args.create)
        characters = [(args.create, args.choose)]
        say_previews(list_characters(conn, characters))
    chosen = Reader(conn.expect_skipping(CS_SELECTCHARACTER, LOGIN_UNASKED))
    character_id = chosen.i32()
    chosen.done()
    if character_id != args.choose:
        raise ScenarioFailed("selected character %d, not %d" % (character_id, args.choose))
    say("selected %d" % character_id)
    send_hello(conn, args)
    conn.send_packet(SC_PING, struct.pack("<ii", 1, 2))
    conn.expect_skipping(CS_PONG, IN_GAME_UNASKED)
    say("ponged")
    conn.expect_skipping(CS_LOGOUT, IN_GAME_UNASKED)
    conn.expect_end()


def expect_creation_step(conn, name, faction, ship):
    """One step of the character creation: the name, the faction and the ship (0 for the faction step)."""
    create = Reader(conn.expect_skipping(CS_CHARACTERCREATE, LOGIN_UNASKED))
    step = (create.string().decode("latin-1"), create.u8(), create.u8())
    create.done()
    if step != (name, faction, ship):
        raise ScenarioFailed("wrong character creation step %r" % (step,))
    say("creation %s %d %d" % step)


def next_connection(conn, args):
    """The client logs out of this connection and opens the next one (each open starts afresh)."""
    conn.expect(CS_LOGOUT)
    conn.expect_end()
    conn.sock.close()
    sock, _ = args.listener.accept()
    sock.settimeout(args.timeout)
    return Connection(sock)


def scenario_new_player(conn, args):
    """A new player from the login screen to the game. The new-account button's connection asks for a
    referral; the server sends the news first and answers only once it is told to (SIGUSR1: the test has seen
    the news). The account data come on a connection of their own (login, password, e-mail, no Steam id and
    an empty ticket); the server confirms, and the new account logs on. It has no characters: the player
    makes one through the faction dialog (Volcom, ship 0) and the Volcom ship dialog (the second ship), which
    the server then lists, and enters the game with it."""
    high, low = HIGH_VERSION_BYTES | HIGH_BUILD, LOW_SCRAMBLE_VERSION | LOW_CHARACTERS_ACCEPTED
    answer_globals(conn, high, low)
    conn.expect(CS_REFER)
    conn.send_packet(SC_SENDNEWS, b"".join(cstring(text) for text in (
        "Welcome, pilots", "The gates are open to new accounts.", "Double credits", "All weekend long.")))
    conn.send_packet(SC_PING, struct.pack("<ii", 5, 5))
    conn.expect(CS_PONG)
    say("news-sent")
    signal.sigwait([signal.SIGUSR1])
    conn.send_packet(SC_REFER, cstring(""))
    say("referred")

    conn = next_connection(conn, args)
    answer_globals(conn, high, low)
    account = Reader(conn.expect(CS_CREATEACCOUNT))
    sent = (account.string().decode("latin-1"), account.string().decode("latin-1"),
            account.string().decode("latin-1"), struct.unpack("<Q", account.take(8))[0], account.string())
    account.done()
    if sent != (args.login, args.password, args.email, 0, b""):
        raise ScenarioFailed("wrong account data %r" % (sent,))
    say("account %s %s" % (sent[0], sent[2]))
    conn.send_packet(SC_ACCOUNTCREATED)

    conn = next_connection(conn, args)
    answer_globals(conn, high, low)
    expect_logon(conn, args)
    list_characters(conn, [])
    expect_creation_step(conn, args.create, 2, 0)
    expect_creation_step(conn, args.create, 2, 2)
    list_characters(conn, [(args.create, args.choose)])
    chosen = Reader(conn.expect_skipping(CS_SELECTCHARACTER, LOGIN_UNASKED))
    character_id = chosen.i32()
    chosen.done()
    if character_id != args.choose:
        raise ScenarioFailed("selected character %d, not %d" % (character_id, args.choose))
    say("selected %d" % character_id)
    send_hello(conn, args)
    conn.expect_skipping(CS_LOGOUT, IN_GAME_UNASKED)
    conn.expect_end()


def scenario_refused_logon(conn, args):
    """The logon refused: the login screen shows the server's reason; the client closes when it will."""
    answer_globals(conn, HIGH_VERSION_BYTES | HIGH_BUILD, LOW_SCRAMBLE_VERSION | LOW_CHARACTERS_ACCEPTED)
    expect_logon(conn, args)
    conn.send_packet(SC_LOGINFAIL, cstring("Unknown account or wrong password."))
    say("refused")
    while conn.read_packet() is not None:
        pass


def scenario_fragments(conn, args):
    answer_globals(conn)
    small = options_payload([("split", "v" * 20)])
    joined_size = 5 + len(small)
    for cut in range(joined_size + 1):
        conn.send_fragmented(SC_SERVEROPTIONS, small, [cut])
    big = options_payload([("big", "x" * 70000)])
    conn.send_fragmented(SC_SERVEROPTIONS, big, list(range(MAX_PAYLOAD, 5 + len(big), MAX_PAYLOAD)))
    conn.send_packet(SC_SERVEROPTIONS, options_payload([("done", "1")]))
    say("sent")
    conn.expect(CS_LOGOUT)
    conn.expect_end()


def scenario_close_mid_packet(conn, args):
    answer_globals(conn)
    conn.send_packet(SC_SERVEROPTIONS, options_payload([("before", "1")]))
    whole = HEADER.pack(10, SC_SERVEROPTIONS) + options_payload([("cut", "12345")])[:10]
    conn.send_raw(whole[:6])
    say("half-sent")


def scenario_silent(conn, args):
    conn.expect(CS_GET_SERVER_GLOBALS)
    say("asked-for-globals")
    # Never answers; the client gives up waiting and logs out or just closes.
    while conn.read_packet() is not None:
        pass


def scenario_ping_during_box(conn, args):
    """Globals that lack what the client needs (it shows a box from inside their reader), then a ping and
    server options while the box is up: the ping must be answered before the box closes. All three go out in
    one write, so the ping already waits in the client's buffer when the box opens and no later bytes wake it."""
    conn.expect(CS_GET_SERVER_GLOBALS)
    say("asked-for-globals")
    burst = b"".join(HEADER.pack(len(payload), msg_type) + payload for msg_type, payload in [
        (SC_SERVERGLOBALS, globals_payload(77, 0, 0, 0)),
        (SC_PING, struct.pack("<ii", 5, 6)),
        (SC_SERVEROPTIONS, options_payload([("after", "box")]))])
    conn.send_raw(burst)
    conn.expect(CS_PONG)
    say("ponged")
    while conn.read_packet() is not None:
        pass


def scenario_reconnect(conn, args):
    """Pings, drops the connection, takes the client's next connection, pings again and waits for the
    client's orderly logout."""
    answer_globals(conn)
    conn.send_packet(SC_PING, struct.pack("<ii", 1, 2))
    conn.expect(CS_PONG)
    say("ponged")
    conn.sock.shutdown(socket.SHUT_RDWR)
    conn.sock.close()
    say("closed")
    sock, _ = args.listener.accept()
    sock.settimeout(args.timeout)
    with sock:
        again = Connection(sock)
        answer_globals(again)
        say("reconnected")
        again.send_packet(SC_PING, struct.pack("<ii", 3, 4))
        again.expect(CS_PONG)
        say("ponged-again")
        again.expect(CS_LOGOUT)
        again.expect_end()


def expect_position_report(conn, ship_id):
    """A CSMsobposition of the ship: clock, object, galaxy, five doubles, the steering bytes, the target
    heading and the position stamp with its age."""
    report = Reader(conn.expect(CS_SOBPOSITION))
    report.take(8)
    if report.i32() != ship_id:
        raise ScenarioFailed("position report of another object")
    report.take(4 + 5 * 8 + 3 + 8 + 8 + 8)
    report.done()


def scenario_ship_actions(conn, args):
    """The ship-control keys: a dock request at the base, a jump through the wormhole, then an item used
    from a hotkey. The ids are the test's: ship 500, base 600, wormhole 700, item 900, target 0."""
    answer_globals(conn)
    expect_position_report(conn, 500)
    dock = Reader(conn.expect(CS_DOCK))
    if dock.i32() != 600:
        raise ScenarioFailed("dock request for another base")
    dock.done()
    say("dock-asked")
    expect_position_report(conn, 500)
    jump = Reader(conn.expect(CS_JUMP))
    if jump.i32() != 700:
        raise ScenarioFailed("jump through another wormhole")
    jump.done()
    say("jump-asked")
    use = Reader(conn.expect(CS_USEITEM))
    if (use.i32(), use.i32(), use.i32(), use.i32()) != (900, 1, 0, 500):
        raise ScenarioFailed("wrong item use")
    use.done()
    say("item-used")
    conn.expect(CS_LOGOUT)
    conn.expect_end()


def scenario_targeting(conn, args):
    """A galaxy to target in: the player's ship 500 at the origin, station 600 ahead, wormhole 700 behind and
    a hostile ship 800 of owner 42 to the side, all within its radar. The test presses next target (600),
    next target with the modifier held (back past the own ship to 800) and the mark-as-enemy key."""
    enter_game(conn, args)
    send_world(conn, [ship_state(500, 0, 0, "Mine"), station_state(600, 150, 0, "Haven"),
                      wormhole_state(700, -150, 0, "Rift"), ship_state(800, 0, 100, "Raider", owner=42, relation=1)],
               500)
    # Once the ping is answered the client has taken every object before it.
    conn.send_packet(SC_PING, struct.pack("<ii", 9, 9))
    skipped = (CS_SOBPOSITION,)
    conn.expect_skipping(CS_PONG, skipped)
    say("world-taken")
    for target in (600, 800):
        report = Reader(conn.expect_skipping(CS_TARGET, skipped))
        if report.i32() != target:
            raise ScenarioFailed("targeted another object than %d" % target)
        report.done()
        say("targeted %d" % target)
    mark = Reader(conn.expect_skipping(CS_RETARGETOPTION, skipped))
    if (mark.i32(), mark.i32(), mark.string()) != (42, 800, b"enemy"):
        raise ScenarioFailed("wrong mark")
    mark.done()
    say("marked")
    conn.expect_skipping(CS_LOGOUT, skipped)


def read_report(payload):
    """A CSMsobposition as (object id, x, y, velocity x, velocity y, thrust)."""
    report = Reader(payload)
    report.take(8)
    sob_id = report.i32()
    report.take(4)
    x, y, vx, vy, _angle = struct.unpack("<ddddd", report.take(40))
    thrust = report.u8()
    report.take(1 + 1 + 8 + 8 + 8)
    report.done()
    return sob_id, x, y, vx, vy, thrust


def expect_target(conn, target, skipped):
    report = Reader(conn.expect_skipping(CS_TARGET, skipped))
    if report.i32() != target:
        raise ScenarioFailed("targeted another object than %d" % target)
    report.done()
    say("targeted %d" % target)


def scenario_autopilot(conn, args):
    """The autopilot key flies the player's ship 500 from the origin to the targeted station 600 at (1500, 0),
    its reports carrying thrust; the dock key then sends a report of the ship at rest by the station and the
    dock request (requests from further off, or while it still moves, are passed over); the wormhole 700 by
    the station targeted, the jump key sends a report and then the jump."""
    enter_game(conn, args)
    send_world(conn, [ship_state(500, 0, 0, "Mine"), station_state(600, 1500, 0, "Haven", signature=50.0),
                      wormhole_state(700, 1500, 80, "Rift", link=2, signature=50.0)], 500)
    conn.send_packet(SC_PING, struct.pack("<ii", 9, 9))
    conn.expect_skipping(CS_PONG, (CS_SOBPOSITION,))
    say("world-taken")
    expect_target(conn, 600, (CS_SOBPOSITION,))
    while read_report(conn.expect(CS_SOBPOSITION))[5] != 1:
        pass
    say("thrusting")
    last = None
    while True:
        packet = conn.read_packet()
        if packet is None:
            raise ScenarioFailed("the client closed before docking")
        if packet[0] == CS_SOBPOSITION:
            last = read_report(packet[1])
            continue
        if packet[0] != CS_DOCK:
            raise ScenarioFailed("expected reports and dock requests, got type %d" % packet[0])
        dock = Reader(packet[1])
        if dock.i32() != 600:
            raise ScenarioFailed("dock request for another base")
        dock.done()
        if last is not None and last[0] == 500 and math.hypot(last[1] - 1500, last[2]) < 30 and \
                math.hypot(last[3], last[4]) < 0.001:
            break
    say("docked at rest")
    expect_target(conn, 700, (CS_SOBPOSITION, CS_DOCK))
    previous = None
    while True:
        packet = conn.read_packet()
        if packet is None:
            raise ScenarioFailed("the client closed before jumping")
        if packet[0] == CS_JUMP:
            break
        if packet[0] not in (CS_SOBPOSITION, CS_DOCK):
            raise ScenarioFailed("expected a report and the jump, got type %d" % packet[0])
        previous = packet
    if previous is None or previous[0] != CS_SOBPOSITION or read_report(previous[1])[0] != 500:
        raise ScenarioFailed("the jump came without a report of the ship before it")
    jump = Reader(packet[1])
    if jump.i32() != 700:
        raise ScenarioFailed("jump through another wormhole")
    jump.done()
    say("jumped")
    conn.expect_skipping(CS_LOGOUT, (CS_SOBPOSITION,))


def scenario_galaxy_map(conn, args):
    """The galaxy map plans the autopilot's route: a row of galaxies Alpha (3) - Beta (4) - Gamma (5) - Delta (6),
    0.04 apart, the player in Alpha with the wormhole 700 to Beta beside the ship; the galaxy-map message of
    Delta opens the map. The player picks the autopilot in the map's menu of a galaxy three jumps away: the
    ship flies to the wormhole and asks to jump to Beta."""
    enter_game(conn, args)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    row = ((3, "Alpha", [4]), (4, "Beta", [3, 5]), (5, "Gamma", [4, 6]), (6, "Delta", [5]))
    for galaxy_id, name, links in row:
        conn.send_packet(SC_GALMAP, galmap_payload(galaxy_id, name, 0.04 * (galaxy_id - 3), 0.0, links))
        conn.expect(CS_GETGALMAP)
    conn.send_packet(SC_GALAXYLISTEND)
    send_world(conn, [ship_state(500, 0, 0, "Mine"), wormhole_state(700, 120, 0, "Rift", link=4, signature=50.0)],
               500)
    conn.send_packet(SC_PING, struct.pack("<ii", 9, 9))
    conn.expect_skipping(CS_PONG, (CS_SOBPOSITION,))
    say("world-taken")
    conn.send_packet(SC_GALMAP, galmap_payload(6, "Delta", 0.12, 0.0, [5], show=True))
    probe_step(conn, "map-shown", (CS_SOBPOSITION,))
    skipped = (CS_SOBPOSITION, CS_TARGET, CS_DOCK)
    jump = Reader(conn.expect_skipping(CS_JUMP, skipped))
    if jump.i32() != 700:
        raise ScenarioFailed("jump through another wormhole")
    jump.done()
    say("jumped toward Beta")
    conn.expect_skipping(CS_LOGOUT, skipped + (CS_JUMP,))


def scenario_galaxy_map_avoid(conn, args):
    """The map's avoid toggle steers the autopilot's route: Alpha (3) - Beta (4) - Gamma (5) - Delta (6) in a row
    0.04 apart, and a longer way round below it, Alpha - Epsilon (7) - Zeta (8) - Eta (9) - Delta; the player in
    Alpha with the wormholes 700 to Beta and 701 to Epsilon beside the ship, in through the login screen; the
    galaxy-map message of Alpha opens the map. The player avoids Beta with Shift + right click, then picks the
    autopilot in the map's menu of Delta: the ship flies to the wormhole 701 and asks to jump to Epsilon."""
    enter_game_through_login(conn, args)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    universe = ((3, "Alpha", 0.0, 0.0, [4, 7]), (4, "Beta", 0.04, 0.0, [3, 5]), (5, "Gamma", 0.08, 0.0, [4, 6]),
                (6, "Delta", 0.12, 0.0, [5, 9]), (7, "Epsilon", 0.0, 0.04, [3, 8]), (8, "Zeta", 0.04, 0.04, [7, 9]),
                (9, "Eta", 0.08, 0.04, [8, 6]))
    for galaxy_id, name, x, y, links in universe:
        conn.send_packet(SC_GALMAP, galmap_payload(galaxy_id, name, x, y, links))
        conn.expect_skipping(CS_GETGALMAP, IN_GAME_UNASKED)
    conn.send_packet(SC_GALAXYLISTEND)
    send_world(conn, [ship_state(500, 0, 0, "Mine"), wormhole_state(700, 120, 0, "Rift", link=4, signature=50.0),
                      wormhole_state(701, 0, 120, "Bend", link=7, signature=50.0)], 500)
    conn.send_packet(SC_PING, struct.pack("<ii", 9, 9))
    skipped = IN_GAME_UNASKED + (CS_SOBPOSITION, CS_TARGET, CS_DOCK)
    conn.expect_skipping(CS_PONG, skipped)
    say("world-taken")
    conn.send_packet(SC_GALMAP, galmap_payload(3, "Alpha", 0.0, 0.0, [4, 7], show=True))
    probe_step(conn, "map-shown", skipped)
    jump = Reader(conn.expect_skipping(CS_JUMP, skipped))
    through = jump.i32()
    jump.done()
    if through != 701:
        raise ScenarioFailed("jump through %d, not around the avoided galaxy" % through)
    say("jumped toward Epsilon")
    conn.expect_skipping(CS_LOGOUT, skipped + (CS_JUMP,))


def probe_step(conn, name, skipped=()):
    """A ping after a step: the client answers once it has read everything before it (and, with its probe
    switch on, logs what it holds)."""
    conn.send_packet(SC_PING, struct.pack("<ii", 5, 5))
    conn.expect_skipping(CS_PONG, skipped)
    say(name)


def expect_while_pinging(conn, msg_type, skipped, what):
    """Pings until the client sends msg_type, each ping once the last was answered (each answer makes the
    client's probe log what it shows and where, for the test to click); the message's payload. A client that
    closes after sending it (a logout) answers no further ping."""
    found = None
    while found is None:
        conn.send_packet(SC_PING, struct.pack("<ii", 5, 5))
        while True:
            packet = conn.read_packet()
            if packet is None and found is not None:
                return found
            if packet is None:
                raise ScenarioFailed("the client closed before " + what)
            if packet[0] == msg_type and found is None:
                found = packet[1]
            elif packet[0] == CS_PONG:
                break
            elif packet[0] not in skipped:
                raise ScenarioFailed("expected %s, got type %d" % (what, packet[0]))
        if found is None:
            time.sleep(0.05)
    return found


def scenario_world(conn, args):
    """A galaxy and its objects through the world messages: galaxy A (3) with its galaxy list, a ship of the
    player (500), a station (600), a planet (650) and a wormhole (700); full and compact positions, a nudge and
    a location; the planet gone; galaxy B (4) entered keeping the ship, and a station there (900)."""
    enter_game(conn, args)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    probe_step(conn, "in-alpha")
    for galaxy_id, name, links in ((3, "Alpha", [4, -1]), (4, "Beta", [3, 5]), (5, "Gamma", [4])):
        conn.send_packet(SC_GALMAP, galmap_payload(galaxy_id, name, galaxy_id * 100.0, 0.0, links))
        conn.expect(CS_GETGALMAP)
    conn.send_packet(SC_GALAXYLISTEND)
    # After the list's end a record is stored without asking for the next.
    conn.send_packet(SC_GALMAP, galmap_payload(6, "Delta", 600.0, 0.0, [5]))
    probe_step(conn, "galaxy-list")
    skipped = (CS_SOBPOSITION,)
    for state in (ship_state(500, 0, 0, "Mine"), station_state(600, 300, 0, "Haven"),
                  planet_state(650, -400, 200, "Rock"), wormhole_state(700, 0, -500, "Rift", link=4)):
        conn.send_packet(SC_NEWSOB, state)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    probe_step(conn, "objects", skipped)
    # Full form for the ship; then compact updates for the station: absolute, then a delta. The delta is above
    # the jump threshold (100), so it moves the station at once also when the galaxy entry has settled.
    conn.send_packet(SC_SOBPOSITION, struct.pack("<i7d", 500, 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0))
    conn.send_packet(SC_SERVERGLOBALS, globals_payload(77, 0x20, 0, 0))
    conn.send_packet(SC_SOBPOSITION, struct.pack("<iBiihhhhB", 600, 0xFF, 2000, 300, 0, 0, 0, 0, 0))
    conn.send_packet(SC_SOBPOSITION, struct.pack("<iBbbB", 600, 0x05, 120, -50, 0))
    conn.send_packet(SC_NUDGE, struct.pack("<idd", 600, 0.0, 0.0))
    conn.send_packet(SC_SOBLOCATION, struct.pack("<i6d", 700, -700.0, -700.0, 0.0, 0.0, 0.0, 0.0))
    probe_step(conn, "moved", skipped)
    conn.send_packet(SC_SOBGONE, struct.pack("<i", 650))
    probe_step(conn, "planet-gone", skipped)
    conn.send_packet(SC_GALAXY, galaxy_payload(4, "Beta", 500))
    probe_step(conn, "in-beta", skipped)
    conn.send_packet(SC_NEWSOB, station_state(900, 50, 60, "Harbour"))
    probe_step(conn, "new-station", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def scenario_camera(conn, args):
    """The camera over the player's ship: the ship (500) at the origin, then put at (1000, 0) and at
    (-400, 300). Each step is followed by two pings, the second once the client has had a frame to follow it."""
    enter_game(conn, args)
    skipped = (CS_SOBPOSITION,)
    send_world(conn, [ship_state(500, 0, 0, "Mine")], 500)
    probe_step(conn, "ship", skipped)
    probe_step(conn, "followed 0,0", skipped)
    for x, y in ((1000.0, 0.0), (-400.0, 300.0)):
        conn.send_packet(SC_SOBPOSITION, struct.pack("<i7d", 500, x, y, 0.0, 0.0, 0.0, 0.0, 0.0))
        probe_step(conn, "moved", skipped)
        probe_step(conn, "followed %d,%d" % (x, y), skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def scenario_picking(conn, args):
    """A click in space after the way in through the login screen (the logon, the account's characters, the
    player's choice and the hello): the player's ship (500) at the origin and another ship (800) just beside
    it, under the window's centre with it. The test clicks there; the client targets the other ship."""
    answer_globals(conn, HIGH_VERSION_BYTES | HIGH_BUILD, LOW_SCRAMBLE_VERSION | LOW_CHARACTERS_ACCEPTED)
    expect_logon(conn, args)
    characters = parse_characters(args.characters)
    list_characters(conn, characters)
    chosen = Reader(conn.expect_skipping(CS_SELECTCHARACTER, LOGIN_UNASKED))
    say("selected %d" % chosen.i32())
    chosen.done()
    send_hello(conn, args)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 0, 0, "Mine"), ship_state(800, 10, 0, "Beside")], 500)
    probe_step(conn, "world-taken", skipped)
    probe_step(conn, "world-shown", skipped)
    expect_target(conn, 800, skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


# What the client sends on its own once in the game besides its ping: its ship's position.
IN_GAME_UNASKED = (CS_SOBPOSITION,)


def send_hello(conn, args, flags=0, announce=True):
    """The login is done and the client in the game: its character sheet asks for the skill point debt and the
    ownership slots (both without payload), then it asks whether it needs the skill list, with the stamp of
    the skill set it holds (checked against --skill-stamp when given)."""
    conn.send_packet(SC_HELLO, struct.pack("<iB", 0, flags))
    conn.in_game = True
    for request_type in (CS_SKILLPOINTDEBT, CS_GETOWNERSHIPSLOTS):
        if conn.expect_skipping(request_type, IN_GAME_UNASKED) != b"":
            raise ScenarioFailed("client type %d carries a payload" % request_type)
    request = Reader(conn.expect_skipping(CS_DOINEEDSKILLINFOS, IN_GAME_UNASKED))
    # Its low 32 bits, then its high 32 bits: one little-endian 64-bit number.
    stamp = struct.unpack("<q", request.take(8))[0]
    request.done()
    if args.skill_stamp is not None and stamp != args.skill_stamp:
        raise ScenarioFailed("skill set stamp %d, expected %d" % (stamp, args.skill_stamp))
    if announce:
        say("hello-answered")


def enter_game(conn, args, high=0):
    """What a server does before it sends the world: the globals (with the high feature word), then the hello
    (quietly: the world's tests wait for the world itself)."""
    answer_globals(conn, high)
    send_hello(conn, args, announce=False)


def enter_game_through_login(conn, args, high=0, low=0):
    """The way in through the login screen, for tests that look at or click into the world's middle (which
    the login dialog covers until a character is chosen): the globals (with the feature words' further bits),
    the logon, the account's characters (--characters), the player's choice and the hello, announced."""
    answer_globals(conn, high | HIGH_VERSION_BYTES | HIGH_BUILD,
                   low | LOW_SCRAMBLE_VERSION | LOW_CHARACTERS_ACCEPTED)
    expect_logon(conn, args)
    list_characters(conn, parse_characters(args.characters))
    chosen = Reader(conn.expect_skipping(CS_SELECTCHARACTER, LOGIN_UNASKED))
    say("selected %d" % chosen.i32())
    chosen.done()
    send_hello(conn, args)


def skill_set_payload(stamp):
    """SCMSendSkills: one skill (name, description, four level texts, maximum level, required skill) under the
    stamp."""
    skill = b"".join(cstring(text) for text in ("Piloting", "Flying", "I", "II", "III", "IV"))
    return struct.pack("<iq", 1, stamp) + skill + struct.pack("<ii", 4, -1)


def scenario_login(conn, args):
    """The messages of a stay in the game. The server's skill set (stamp --skill-stamp) comes first, and the
    hello (moderator flags) is answered with its stamp. In the world: a system notice, a hotkey the server
    puts an item on, two web pages to open (an https one and a "file:" one, which is refused), the player's
    death with a new start. Then an alert, a ping and a disconnect in one write: the alert's box holds back
    every packet but pings, so the ping is answered while the box is up (a second ping after the burst shows the
    disconnect held back), and the disconnect comes through only once the player has closed it; the client then
    logs out."""
    answer_globals(conn)
    conn.send_packet(SC_SENDSKILLS, skill_set_payload(args.skill_stamp))
    send_hello(conn, args, 0x3)
    skipped = IN_GAME_UNASKED
    conn.send_packet(SC_NEWSOB, ship_state(500, 0, 0, "Mine"))
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 1) + cstring("Server restart in 5 minutes") + cstring(""))
    conn.send_packet(SC_QUICKKEY, struct.pack("<hiiii", 2, 900, 7, 5, 0) + cstring("Ore"))
    probe_step(conn, "hotkey", skipped)
    conn.send_packet(SC_OPENURL, cstring("https://news.example.test/today"))
    conn.send_packet(SC_OPENURL, cstring("file:///etc/passwd"))
    probe_step(conn, "pages", skipped)
    conn.send_packet(SC_DEATH, struct.pack("<B", 1))
    probe_step(conn, "dead", skipped)
    burst = b"".join(HEADER.pack(len(payload), msg_type) + payload for msg_type, payload in [
        (SC_ALERT, cstring("Docking bay closed")),
        (SC_PING, struct.pack("<ii", 7, 8)),
        (SC_DISCONNECT, cstring("Maintenance"))])
    conn.send_raw(burst)
    pong = conn.expect_skipping(CS_PONG, skipped)
    if pong[:8] != struct.pack("<ii", 7, 8):
        raise ScenarioFailed("wrong pong " + pong.hex())
    say("alert-up")
    expect_held_back(conn, "disconnect-held", "the disconnect", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)
    say("logged-out")
    conn.expect_end()


def item_record(item_id, quantity, name="Ore"):
    """An item record under feature words 0 and no flags (docs/protocol.md, "Items"): kind, type id, id,
    quantity, flags, name, size, weight, tech level, item type, no roll choices."""
    return (struct.pack("<bhiiH", 5, 7, item_id, quantity, 0) + cstring(name) +
            struct.pack("<iihbi", 1, 2, 3, 4, 0))


def dock_payload(base_id, description, control=1):
    """SC_dock: base id, control level, description, base values A and B, the station flag, base flags 1
    and 2, then the optional full-service flag, base flag 0 and base flag 4."""
    return (struct.pack("<ih", base_id, control) + cstring(description) + struct.pack("<QQBBB", 7, 9, 0, 1, 0) +
            struct.pack("<BBB", 1, 1, 0))


def station_setup(conn, args, high=0, enter=None):
    """The world's set-up for docking: galaxy Alpha (3) with the player's ship (500) and a station (600) at the
    same place (a docked ship follows its base: the probes do not depend on when a frame runs). The game is
    entered by `enter` (enter_game by default)."""
    (enter or enter_game)(conn, args, high)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    for state in (ship_state(500, 300, 0, "Mine"), station_state(600, 300, 0, "Haven")):
        conn.send_packet(SC_NEWSOB, state)
    probe_step(conn, "objects")


def expect_station_requests(conn, base_id, skipped, control=1):
    """The station window opening on a docking: the goods record, then the station's ships, for the base;
    docked with control, the control page's two asks for the goods to vend follow."""
    for msg_type in (CS_UPDATEGOODSRECORD, CS_GETSTNSHIPS):
        request = Reader(conn.expect_skipping(msg_type, skipped))
        if request.i32() != base_id:
            raise ScenarioFailed("station request %d for another base" % msg_type)
        request.done()
    if control > 0:
        for msg_type in (CS_GETVENDLIST, CS_GETVENDITEMS):
            Reader(conn.expect_skipping(msg_type, skipped)).done()


def scenario_station(conn, args):
    """Docking with a ship: control of the ship, the dock at Haven, a second ship of the player's docked
    there, and the undock that clears the base's other ships."""
    station_setup(conn, args)
    skipped = (CS_SOBPOSITION,)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    probe_step(conn, "control", skipped)
    conn.send_packet(SC_DOCK, dock_payload(600, "Trade hub"))
    expect_station_requests(conn, 600, skipped)
    probe_step(conn, "docked", skipped)
    conn.send_packet(SC_NEWDOCKEDSOB, ship_state(501, 0, 0, "Spare"))
    probe_step(conn, "second-ship", skipped)
    # The ship's cargo and the station's goods, a quantity changed, the player's credits and shields.
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + item_record(900, 3))
    conn.send_packet(SC_ITEMLIST, struct.pack("<ii", 2, 600) + item_record(4, 1) + item_record(5, 9))
    conn.send_packet(SC_ITEMQUANT, struct.pack("<iii", 900, 7, 500))
    conn.send_packet(SC_CREDITS, struct.pack("<qi", 12345, 0))
    conn.send_packet(SC_SHIELDS, struct.pack("<idd", 500, 80.0, 100.0))
    probe_step(conn, "items", skipped)
    # The server moves the player's target: a known object is targeted (and the client says so), an unknown
    # id sends nothing.
    conn.send_packet(SC_UPDATETARGET, struct.pack("<i", 600))
    target = Reader(conn.expect_skipping(CS_TARGET, skipped))
    if target.i32() != 600:
        raise ScenarioFailed("targeted another object than 600")
    target.done()
    say("targeted 600")
    conn.send_packet(SC_UPDATETARGET, struct.pack("<i", 999))
    probe_step(conn, "unknown-target", skipped)
    station_missions(conn, skipped)
    # Each time the General page opens again it asks again for the lone completed mission.
    skipped = skipped + (CS_OPENMISSION,)
    station_trade(conn, skipped)
    station_locker(conn, skipped)
    # Each time the Storage page shows again it asks again for the locker's status; the ship window's rows
    # may ask for item descriptions.
    skipped = skipped + (CS_TSLGETSTATUS, CS_GETITEMDESC)
    # The undock button: the goods record, then the undock; the server's undock hides the window.
    expect_base_request(conn, CS_UPDATEGOODSRECORD, 600, skipped)
    expect_base_request(conn, CS_UNDOCK, 600, skipped)
    conn.send_packet(SC_UNDOCK, struct.pack("<iB", 500, 1))
    probe_step(conn, "undocked", skipped)
    # Docked again with the shields down: the question is closed without an answer and nothing is sent.
    conn.send_packet(SC_SHIELDS, struct.pack("<idd", 500, 0.0, 100.0))
    conn.send_packet(SC_DOCK, dock_payload(600, "Trade hub"))
    expect_station_requests(conn, 600, skipped)
    probe_step(conn, "docked-unshielded", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def expect_station_mission_request(conn, mission_id, parts, skipped):
    request = Reader(conn.expect_skipping(CS_OPENMISSION, skipped))
    if (request.i16(), request.i16()) != (mission_id, parts):
        raise ScenarioFailed("wrong station mission request")
    request.done()


def station_missions(conn, skipped):
    """The General page: the emperor's state and the palace's rankings, then the station's missions (a
    positive count: id, status, name, second text, type, flags). The lone completed mission is asked for at
    once; the Contact button asks for the first."""
    conn.send_packet(SC_DOMSTATE, struct.pack("<b", 2) + cstring("Rex") + cstring("Alpha") + cstring("Crowns") +
                     struct.pack("<i", 0))
    conn.send_packet(SC_INFLUENCERANKINGS, cstring("Iron Crowns") + struct.pack("<BQ", 0, 1) + cstring("Iron Crowns") +
                     struct.pack("<ii", 1500, 1))
    missions = [(31, 0, "Ore Run", "Dock Chief", 1), (32, 1, "Lane Patrol", "Warden", 2)]
    conn.send_packet(SC_MISSIONLIST, struct.pack("<h", len(missions)) +
                     b"".join(struct.pack("<hB", mission_id, status) + cstring(name) + cstring(second) +
                              struct.pack("<BB", kind, 0)
                              for mission_id, status, name, second, kind in missions))
    expect_station_mission_request(conn, 32, 687, skipped)
    say("mission-asked")
    expect_station_mission_request(conn, 31, 175, skipped)
    say("mission-contacted")


def station_good(type_id, name, sell, buy, stock):
    """SC_stngood: sell and buy prices, minimum and maximum stock, make maximum and stock, then an item record
    of a good of kind 5 at tech level 0 (no skill asked)."""
    return (struct.pack("<qqiiii", sell, buy, 0, 100, 0, stock) +
            struct.pack("<bhiiH", 5, type_id, 0, 1, 0) + cstring(name) + struct.pack("<iihbi", 1, 2, 0, 4, 0))


def expect_base_request(conn, msg_type, base_id, skipped):
    request = Reader(conn.expect_skipping(msg_type, skipped))
    if request.i32() != base_id:
        raise ScenarioFailed("request %d for another base" % msg_type)
    request.done()


def expect_order(conn, msg_type, type_id, quantity, skipped):
    order = Reader(conn.expect_skipping(msg_type, skipped))
    if (order.i16(), order.i32()) != (type_id, quantity):
        raise ScenarioFailed("order %d for another good or quantity" % msg_type)
    order.done()


def station_trade(conn, skipped):
    """The trade page opened by the player: it asks for every category of goods; the station lists its ore.
    A double click buys one (the server answers with the credits and the item on the ship); a selected row's
    Sell button sells one."""
    goods = Reader(conn.expect_skipping(CS_GETSTNGOODS, skipped))
    if (goods.i32(), goods.i16()) != (600, -1):
        raise ScenarioFailed("asked for other goods")
    goods.done()
    conn.send_packet(SC_STNGOOD, station_good(7, "Ore", 50, 40, 20))
    conn.send_packet(SC_STNGOODEOF)
    probe_step(conn, "goods-listed", skipped)
    expect_order(conn, CS_BUY, 7, 1, skipped)
    conn.send_packet(SC_CREDITS, struct.pack("<qi", 12295, 0))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + item_record(902, 1))
    probe_step(conn, "bought", skipped)
    expect_order(conn, CS_SELLREG, 7, 1, skipped)
    say("sold")


SC_TSLSTATUS = 137
CS_TSLGETSTATUS = 119
LOCKER_ID = 4400


def station_locker(conn, skipped):
    """The Storage page: the locker stands at Haven (container 4400, moving it costs nothing) and holds five
    crates. The page opened by the player asks for the locker's status; a double click on its first row moves
    the crates to the player's ship: CSMtransferitem with the item id, the locker, the ship and the quantity.
    Then the ship window opens and an item of the ship dragged onto the locker moves into it."""
    conn.send_packet(SC_TSLSTATUS, struct.pack("<ii", LOCKER_ID, 3) + cstring("Alpha") + struct.pack("<i", 600) +
                     cstring("Haven") + struct.pack("<q", 0))
    conn.send_packet(SC_ITEMLIST, struct.pack("<ii", 1, LOCKER_ID) + item_record(77, 5, "Crate"))
    probe_step(conn, "locker-listed", skipped)
    Reader(conn.expect_skipping(CS_TSLGETSTATUS, skipped)).done()
    say("locker-opened")
    transfer = Reader(conn.expect_skipping(CS_TRANSFERITEM, skipped))
    if (transfer.i32(), transfer.i32(), transfer.i32(), transfer.i32()) != (77, LOCKER_ID, 500, 5):
        raise ScenarioFailed("the locker's crates moved elsewhere")
    transfer.done()
    say("locker-moved")
    # The ship window opened beside it: an item of the ship dragged onto the locker's table moves there whole
    # (from the ship, into the locker's container); the locker lists it. Rows the pointer rests on may ask
    # for their item type's description.
    skipped = skipped + (CS_TSLGETSTATUS, CS_GETITEMDESC)
    conn.send_packet(SC_OPENINVENTORY, struct.pack("<i", 0))
    probe_step(conn, "inventory-opened", skipped)
    transfer = Reader(conn.expect_skipping(CS_TRANSFERITEM, skipped))
    moved = (transfer.i32(), transfer.i32(), transfer.i32(), transfer.i32())
    transfer.done()
    if moved not in ((900, 500, LOCKER_ID, 7), (902, 500, LOCKER_ID, 1)):
        raise ScenarioFailed("dragged %r, expected a whole item of the ship into the locker" % (moved,))
    conn.send_packet(SC_ITEMLIST, struct.pack("<ii", 2, LOCKER_ID) + item_record(77, 5, "Crate") +
                     item_record(moved[0], moved[3], "Stored"))
    probe_step(conn, "locker-stored", skipped)


def scenario_station_select(conn, args):
    """Docking without a ship: the first ship docked for the player is selected with CSMselectship (its id
    and its 16-bit value, 0 for a ship without details)."""
    station_setup(conn, args)
    skipped = (CS_SOBPOSITION,)
    conn.send_packet(SC_DOCK, dock_payload(600, "Trade hub", control=0))
    expect_station_requests(conn, 600, skipped, control=0)
    probe_step(conn, "docked", skipped)
    conn.send_packet(SC_NEWDOCKEDSOB, ship_state(501, 0, 0, "Spare"))
    select = Reader(conn.expect_skipping(CS_SELECTSHIP, skipped))
    if (select.i32(), select.i16()) != (501, 0):
        raise ScenarioFailed("selected the wrong ship")
    select.done()
    say("selected")
    probe_step(conn, "second-ship", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def indexed_visage(visage_id, index):
    """A visage record of kind 1 under feature words 0 (docs/protocol.md, "Visage records"): its id, no tracks,
    no declaration text, the declaration index and no type override."""
    return struct.pack("<ibihh", visage_id, 0, 0, index, 0)


def ship_visage(visage_id, index, mod_colour=0xFFFFFFFF, no_name_tag=0):
    """A ship visage record (kind 2): the indexed fields, then the mod colour and the no-name-tag flag."""
    return indexed_visage(visage_id, index) + struct.pack("<IB", mod_colour, no_name_tag)


def expect_visage_request(conn, visage_id, sob_id, skipped):
    request = Reader(conn.expect_skipping(CS_REQUESTVISAGE, skipped))
    asked = (request.i32(), request.i32())
    request.done()
    if asked != (visage_id, sob_id):
        raise ScenarioFailed("asked for visage %d of object %d" % asked)
    say("asked-for %d of %d" % asked)


def scenario_visages(conn, args):
    """Planets naming visage 77, which the client does not hold: the first is asked for once (any further
    request fails the scenario at its next step) and shows a plain placeholder; the SC_visage for it replaces
    the placeholder; a second planet naming 77 takes the cached visage without asking; new server globals
    (another cache stamp) empty the cache, so a third planet naming 77 is asked for again. Then an AI
    station, a drone, a moon, an asteroid and a wormhole, each naming a visage of its own that arrives as an
    indexed visage of the sample declarations, which the client builds once it has drawn (the test's SIGUSR1)."""
    enter_game(conn, args)
    # New server globals reset the game state, the mission window's with it: its tracker may ask for the
    # missions once more after them.
    skipped = IN_GAME_UNASKED + (CS_MYMISSIONS,)
    conn.send_packet(SC_NEWSOB, planet_state(650, -400, 200, "Rock", visage_id=77))
    expect_visage_request(conn, 77, 650, skipped)
    probe_step(conn, "placeholder", skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 650, 1) + indexed_visage(77, 3))
    probe_step(conn, "replaced", skipped)
    conn.send_packet(SC_NEWSOB, planet_state(651, 100, 100, "Stone", visage_id=77))
    probe_step(conn, "shared", skipped)
    conn.send_packet(SC_SERVERGLOBALS, globals_payload(78, 0, 0, 0))
    probe_step(conn, "new-globals", skipped)
    conn.send_packet(SC_NEWSOB, planet_state(652, 0, 300, "Pebble", visage_id=77))
    expect_visage_request(conn, 77, 652, skipped)
    probe_step(conn, "asked-again", skipped)
    bodies = [(660, 80, station_state(660, -300, -200, "Outpost", visage_id=80), 0),
              (661, 81, drone_state(661, -150, -200, "Sentry", visage_id=81), 0),
              (662, 82, moon_state(662, 0, -200, "Pale", visage_id=82), 0),
              (663, 83, asteroid_state(663, 150, -200, "Boulder", visage_id=83), 1),
              (664, 84, wormhole_state(664, 300, -200, "Gate", visage_id=84), 0)]
    for sob_id, visage_id, state, index in bodies:
        conn.send_packet(SC_NEWSOB, state)
        expect_visage_request(conn, visage_id, sob_id, skipped)
        conn.send_packet(SC_VISAGE, struct.pack("<ib", sob_id, 1) + indexed_visage(visage_id, index))
    probe_step(conn, "bodies", skipped)
    # A visage that replaces a placeholder is put on at the object's next update, which a frame runs: the
    # test signals once it has seen frames drawn.
    wait_for_test(args, "the bodies drawn")
    probe_step(conn, "bodies-drawn", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def scenario_visage_kinds(conn, args):
    """The player's ship (500) naming ship visage 90 and a planet (650) naming planet visage 91, neither held
    by the client: each is asked for and arrives in its own kind (2 and 17), whose builders make the hull of
    declaration 0 and the sphere of declaration 1 from the data folder."""
    enter_game(conn, args)
    skipped = IN_GAME_UNASKED + (CS_SOBPOSITION,)
    send_world(conn, [ship_state(500, 0, 0, "Mine", visage_id=90)], 500)
    expect_visage_request(conn, 90, 500, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 500, 2) + ship_visage(90, 0))
    conn.send_packet(SC_NEWSOB, planet_state(650, -300, 100, "Rock", visage_id=91))
    expect_visage_request(conn, 91, 650, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 650, 17) + indexed_visage(91, 1))
    probe_step(conn, "kinds", skipped)
    probe_step(conn, "drawn", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


KIND_PLASMA = 5
# The high feature word's bit under which plasma visage records carry their three effect names.
HIGH_EFFECT_NAMES = 0x08000000


def plasma_state(sob_id, x, y, name, visage_id):
    """A plasma shot standing still: the base block, then speed, heading, no target, the start size, no growth,
    sound kind 0; no homing, acceleration or top speed."""
    return (base_block(KIND_PLASMA, sob_id, x, y, name, visage_id=visage_id) +
            struct.pack("<ddihdh", 0.0, 0.0, 0, 20, 0.0, 0) + struct.pack("<ddd", 0.0, 0.0, 0.0))


def plasma_visage(visage_id, plasma_kind, mod_colour, effect_names):
    """A plasma visage record (kind 13) under HIGH_EFFECT_NAMES: the indexed fields and the mod colour, the
    emitter values (rate, spread, angle, life, speed, sizes, colours, relative velocity, trail share), the
    second emitter set and the further values, the kind byte, then the three effect names."""
    emitter = struct.pack("<dddddIId", 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 0.0)
    return (indexed_visage(visage_id, 0) + struct.pack("<I", mod_colour) +
            struct.pack("<ddiddddIIdd", 10.0, 1.0, 0, 50.0, 1.0, 8.0, 2.0, 0xFFFFFFFF, 0x00FFFFFF, 0.0, 0.0) +
            emitter + struct.pack("<ddBB", 0.0, 0.0, 0, plasma_kind) +
            b"".join(cstring(name) for name in (list(effect_names) + ["", "", ""])[:3]))


def scenario_plasma_particles(conn, args):
    """A plasma shot with an advanced particle system: the player's ship (500) at the origin and a shot (900)
    standing to its right, naming plasma visage 95, which the client asks for. The visage (a red glow of plasma
    kind 5) names the data's "Ion Bolt" system, whose green particles the test looks for in the window. Once
    the test has seen them (SIGUSR1) the server removes the shot, and the system goes with it. Then a visual
    indicator: a cyan target marker pulsing 150 units left of the ship for six seconds."""
    enter_game_through_login(conn, args, HIGH_EFFECT_NAMES)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 0, 0, "Mine")], 500)
    conn.send_packet(SC_NEWSOB, plasma_state(900, 150, 0, "Bolt", 95))
    expect_visage_request(conn, 95, 900, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 900, 13) + plasma_visage(95, 5, 0xFFFF2020, ["Ion Bolt"]))
    probe_step(conn, "shot-shown", skipped)
    wait_for_test(args, "the particles seen")
    probe_step(conn, "particles-seen", skipped)
    conn.send_packet(SC_SOBGONE, struct.pack("<i", 900))
    probe_step(conn, "shot-gone", skipped)
    # Style 3 (pulse), 6000 ms, the texture, colour, scale 2, eight reserved bytes; then x and y.
    indicator = struct.pack("<bi", 3, 6000) + cstring("UI/Images/Misc/target.png") + \
        struct.pack("<Id8x", 0xFF00E0FF, 2.0) + struct.pack("<ii", -150, 0)
    conn.send_packet(SC_VISUALINDICATORPOSITION, indicator)
    probe_step(conn, "indicator-shown", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


SC_CLOAK = 34
# Magenta, with the ripple pattern (0).
CLOAK_LOOK = (0xFFFF30FF, 0)


def scenario_cloak(conn, args):
    """Cloaking as the globals' cloak look draws it. The player's ship (500) at the origin and a second ship
    (510), in full view 200 units to its right, both of size 60 and ship visage 90 (the hull of declaration 0)
    with a magenta cloak of the ripple pattern; the second ship is of team 7, whose flag is the player image
    1001 that the client downloads from its web host. Once the test has seen both hulls and the flag (SIGUSR1) both ships cloak
    (SC_cloak at level 1): the player's own ship fades under its shell, the other, no longer detected, vanishes.
    At the test's second SIGUSR1 both uncloak (level 0)."""
    enter_game_through_login(conn, args, low=LOW_CLOAK_LOOK)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 0, 0, "Mine", visage_id=90, cloak_look=CLOAK_LOOK, size=60)], 500)
    expect_visage_request(conn, 90, 500, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 500, 2) + ship_visage(90, 0))
    conn.send_packet(SC_NEWSOB, ship_state(510, 200, 0, "Warden", signature=SEEN, visage_id=90,
                                           cloak_look=CLOAK_LOOK, team=(7, "Wardens", 1001), size=60))
    probe_step(conn, "ships-shown", skipped)
    for level, step in ((1.0, "cloaked"), (0.0, "uncloaked")):
        wait_for_test(args, "the ships seen before " + step)
        for sob_id in (500, 510):
            conn.send_packet(SC_CLOAK, struct.pack("<idQ", sob_id, level, 0))
        probe_step(conn, step, skipped)


KIND_LASER = 10


def laser_state(sob_id, x, y, visage_id, start_id, end_x, end_y, lifetime):
    """A laser from an object (no offset) to a point of the plane, alive for the lifetime in milliseconds."""
    return (base_block(KIND_LASER, sob_id, x, y, "", visage_id=visage_id) +
            struct.pack("<iiiiiiii", end_x, end_y, 0, start_id, 0, 0, 0, lifetime))


def laser_visage(visage_id, laser_kind, width_sixteenths, colour1, colour2, duration):
    """A laser visage record (kind 4): the indexed fields, the width in sixteenths, the two colours, the kind
    and the duration."""
    return indexed_visage(visage_id, 0) + struct.pack("<BIIbI", width_sixteenths, colour1, colour2, laser_kind,
                                                      duration)


# A signature whose detection range (100 units each) takes in the whole view: the player sees every object.
SEEN = 20.0


def scenario_visages_drawn(conn, args):
    """Visages drawn in the game, in through the login screen: the player's ship (500) at (40, 20); Vega
    (501, relation 2) to the upper left and Deneb (502, relation 3) to the upper right, all three naming ship
    visage 90 (declaration 3); a planet (650, visage 91: declaration 1) to the lower left and a player base
    (610, visage 92: declaration 0) to the lower right; a sun (640, visage 94) lights them from above. Each
    visage is asked for once. Then a laser (700,
    visage 93) from the player's ship toward Vega and a plasma shot (900, visage 95) below the ship. The test
    signals (SIGUSR1) once the camera has had its frames to settle; a last probe then gives the objects' places
    in the window."""
    enter_game_through_login(conn, args, HIGH_EFFECT_NAMES)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 40, 20, "Mine", visage_id=90)], 500)
    expect_visage_request(conn, 90, 500, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 500, 2) + ship_visage(90, 3))
    # The sun whose light the hulls and bodies take, above them.
    conn.send_packet(SC_NEWSOB, sun_state(640, 0, -300, "Sol", signature=SEEN, visage_id=94, size=400))
    expect_visage_request(conn, 94, 640, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 640, 1) + indexed_visage(94, 0))
    conn.send_packet(SC_NEWSOB, ship_state(501, -220, 130, "Vega", relation=2, signature=SEEN, visage_id=90))
    conn.send_packet(SC_NEWSOB, ship_state(502, 220, 130, "Deneb", relation=3, signature=SEEN, visage_id=90))
    conn.send_packet(SC_NEWSOB, planet_state(650, -260, -170, "Rock", signature=SEEN, visage_id=91))
    expect_visage_request(conn, 91, 650, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 650, 17) + indexed_visage(91, 1))
    conn.send_packet(SC_NEWSOB, user_base_state(610, 260, -170, "Haven", signature=SEEN, visage_id=92))
    expect_visage_request(conn, 92, 610, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 610, 1) + indexed_visage(92, 0))
    probe_step(conn, "arrived", skipped)
    conn.send_packet(SC_NEWSOB, laser_state(700, 40, 20, 93, 500, -200, 120, 600000))
    expect_visage_request(conn, 93, 700, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 700, 4) + laser_visage(93, 0, 32, 0xFF40FF40, 0xFFFFFFFF,
                                                                           600000))
    conn.send_packet(SC_NEWSOB, plasma_state(900, 0, -120, "Bolt", 95))
    expect_visage_request(conn, 95, 900, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 900, 13) + plasma_visage(95, 0, 0xFFFF2020, []))
    probe_step(conn, "shots", skipped)
    wait_for_test(args, "the visages drawn")
    probe_step(conn, "settled", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


KIND_EXPLOSION = 7
KIND_WAVE = 27
# The visage kind of an explosion's particle burst.
VISAGE_EXPLOSION = 8
DAMAGE_HEAT = 3


def explosion_state(sob_id, x, y, visage_id, damage_type, hit_mark):
    """A hit's explosion: the base block, then the damage type, the grade (3: no plain no-damage mark), the mark
    (the blast's size), the hit class and value and the amount; the heat type carries no weapon kind."""
    return (base_block(KIND_EXPLOSION, sob_id, x, y, "", visage_id=visage_id) +
            struct.pack("<BBBhhi", damage_type, 3, hit_mark, 0, 0, 120))


def shockwave_state(sob_id, x, y, visage_id, radius, expand_speed, max_radius, systems):
    """A shockwave standing at its centre: the projectile fields (no speed, heading 0, no target, size, no
    growth, no sound), then its expansion speed (units a second), the largest radius, the arc's half width (a
    whole ring) and its age in milliseconds, which puts the ring at the given radius, and three particle
    systems' names."""
    age_ms = int(radius * 1000 / expand_speed)
    return (base_block(KIND_WAVE, sob_id, x, y, "", visage_id=visage_id) +
            struct.pack("<ddihdh", 0.0, 0.0, 0, 20, 0.0, 0) +
            struct.pack("<dddq", expand_speed, max_radius, math.pi, age_ms) +
            b"".join(cstring(name) for name in (list(systems) + ["", "", ""])[:3]))


def scenario_blast_effects(conn, args):
    """A shockwave and explosions to the right of the player's ship (500) at the origin, clear of the windows
    on the left. The shockwave (920) stands 200 units to the right, its ring (the data's "Ion Bolt" particles,
    green) at radius 60, growing a unit a second; the explosions (heat hits, orange bursts) stand 400 units to
    the right, beyond the ring. The client asks for each visage once: the shockwave's indexed visage 97 and the
    explosion visage 96. An explosion lives a moment only, so the server keeps a hit going there, a fresh
    explosion (ids from 1000) every fifth of a second, until the test has seen both effects (SIGUSR1); then
    the hits stop. At the test's second SIGUSR1 the shockwave is removed."""
    enter_game_through_login(conn, args)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 0, 0, "Mine")], 500)
    conn.send_packet(SC_NEWSOB, shockwave_state(920, 200, 0, 97, 60.0, 1.0, 2000.0, ["Ion Bolt"]))
    expect_visage_request(conn, 97, 920, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 920, 1) + indexed_visage(97, 0))
    conn.send_packet(SC_NEWSOB, explosion_state(910, 400, 0, 96, DAMAGE_HEAT, 40))
    expect_visage_request(conn, 96, 910, skipped)
    conn.send_packet(SC_VISAGE, struct.pack("<ib", 910, VISAGE_EXPLOSION) + struct.pack("<ibi", 96, 0, 0))
    probe_step(conn, "effects-sent", skipped)
    next_id = 1000
    deadline = time.monotonic() + args.timeout
    while signal.sigtimedwait([signal.SIGUSR1], 0.2) is None:
        if time.monotonic() > deadline:
            raise ScenarioFailed("the test did not signal: the effects seen")
        conn.send_packet(SC_NEWSOB, explosion_state(next_id, 400, 0, 96, DAMAGE_HEAT, 40))
        next_id += 1
    probe_step(conn, "hits-ended", skipped)
    wait_for_test(args, "the explosions gone")
    conn.send_packet(SC_SOBGONE, struct.pack("<i", 920))
    probe_step(conn, "shockwave-gone", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def property_report(kind, sob_id, name, pairs):
    """SC_propertyreport: kind, id, name, then key and value strings until the payload ends."""
    return struct.pack("<Bi", kind, sob_id) + cstring(name) + b"".join(cstring(k) + cstring(v) for k, v in pairs)


def scenario_possessions(conn, args):
    """The player's possessions: two reports (the second without pairs), then the end of the list; then the
    player's ship (500) and the items the server selects on it (one id twice)."""
    enter_game(conn, args)
    conn.send_packet(SC_PROPERTYREPORT, property_report(2, 77, "Outpost", [("crew", "12"), ("hull", "90")]))
    conn.send_packet(SC_PROPERTYREPORT, property_report(3, 78, "Drone", []))
    probe_step(conn, "reports", IN_GAME_UNASKED)
    conn.send_packet(SC_PROPERTYREPORTFINI)
    probe_step(conn, "complete", IN_GAME_UNASKED)
    conn.send_packet(SC_NEWSOB, ship_state(500, 0, 0, "Mine"))
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    conn.send_packet(SC_SELECTITEMS, struct.pack("<iiiii", 500, 3, 7, 3, 7))
    probe_step(conn, "selected", IN_GAME_UNASKED)
    conn.expect_skipping(CS_LOGOUT, IN_GAME_UNASKED)


def weapon_record(item_id, name):
    """An unequipped weapon that can be equipped: kind 1, item type 1, wire flag 0x4 (equippable), under
    feature words 0 (docs/protocol.md, "Items")."""
    return (struct.pack("<bhiiH", 1, 11, item_id, 1, 0x4) + cstring(name) +
            struct.pack("<iihbi", 1, 2, 3, 1, 0))


def ship_with_laser_and_ore(conn, args):
    """In the game with the player's ship (500) holding an unequipped laser (900) and ore (901), its inventory
    window opened; gives what the client may send unasked (the hover tooltip of a row the pointer rests on
    may ask for its item type's description)."""
    enter_game(conn, args)
    conn.send_packet(SC_NEWSOB, ship_state(500, 0, 0, "Mine"))
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + weapon_record(900, "Laser"))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + item_record(901, 3))
    conn.send_packet(SC_OPENINVENTORY, struct.pack("<i", 0))
    return IN_GAME_UNASKED + (CS_GETITEMDESC,)


def scenario_inventory(conn, args):
    """The ship inventory: the player's ship (500) holds an unequipped laser (900) and ore (901); the server
    opens the inventory window. The player shows the unequipped items and double-clicks the laser: the client
    equips one of it on ship 500 (CSMequip: item id, count, then the ship). The hover tooltip of a row the
    pointer rests on may ask for its item type's description first."""
    skipped = ship_with_laser_and_ore(conn, args)
    probe_step(conn, "opened", skipped)
    equip = Reader(conn.expect_skipping(CS_EQUIP, skipped))
    entry = (equip.i32(), equip.i32(), equip.i32())
    equip.done()
    if entry != (900, 1, 500):
        raise ScenarioFailed("equipped %r, expected one laser 900 on ship 500" % (entry,))
    say("equipped 900")
    conn.expect_skipping(CS_LOGOUT, skipped)


SC_TRADE = 118
SC_CLOSETRADE = 119
SC_CONFIRMTRADE = 120
CS_TRADEITEM = 104
CS_CONFIRMTRADE = 106
# The accept button stays disabled this long after each offer the client hears of.
TRADE_ACCEPT_DELAY = 2.0


def trade_payload(partner, own_side, credits, items):
    """SC_trade: the partner's name, the side (1 the player's own offer), its credits, then its items."""
    return (cstring(partner) + struct.pack("<Bqi", 1 if own_side else 0, credits, len(items)) +
            b"".join(items))


def scenario_trade(conn, args):
    """A player trade the server plays: the player's ship (500) holds an unequipped laser (900) and ore (901)
    and the inventory window is open; Vega opens a trade. The player drags the laser onto the own offer
    (CSMtradeitem: the laser, its quantity 1, flag 0 to add); the server shows the offer, which disables the
    accept button for two seconds; the player accepts (CSMconfirmtrade 1), not before those two seconds have
    passed here; Vega accepts too, the server closes the trade and the laser leaves the ship."""
    skipped = ship_with_laser_and_ore(conn, args)
    conn.send_packet(SC_TRADE, trade_payload("Vega", False, 0, []))
    probe_step(conn, "trading", skipped)
    offer = Reader(conn.expect_skipping(CS_TRADEITEM, skipped))
    offered = (offer.i32(), offer.i32(), offer.u8())
    offer.done()
    if offered != (900, 1, 0):
        raise ScenarioFailed("offered %r, expected one laser 900 added" % (offered,))
    say("offered 900")
    conn.send_packet(SC_TRADE, trade_payload("Vega", True, 0, [weapon_record(900, "Laser")]))
    shown_at = time.monotonic()
    accept = Reader(conn.expect_skipping(CS_CONFIRMTRADE, skipped))
    waited = time.monotonic() - shown_at
    accepted = accept.u8()
    accept.done()
    if accepted != 1:
        raise ScenarioFailed("the accept button sent %d" % accepted)
    if waited < TRADE_ACCEPT_DELAY:
        raise ScenarioFailed("accepted %.2f s after the offer changed" % waited)
    say("accepted")
    conn.send_packet(SC_CONFIRMTRADE, struct.pack("<BB", 1, 1))
    conn.send_packet(SC_CONFIRMTRADE, struct.pack("<BB", 0, 1))
    conn.send_packet(SC_CLOSETRADE, cstring("Trade complete"))
    conn.send_packet(SC_ITEMQUANT, struct.pack("<iii", 900, 0, 500))
    probe_step(conn, "traded", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def send_with_ping(conn, msg_type, payload, name, skipped):
    """A message that opens a modal box and a ping in one write: the box's frames answer the ping while it is
    up, and hold back every other packet until it closes."""
    conn.send_raw(HEADER.pack(len(payload), msg_type) + payload +
                  HEADER.pack(8, SC_PING) + struct.pack("<ii", 5, 5))
    conn.expect_skipping(CS_PONG, skipped)
    say(name)


def expect_held_back(conn, name, what, skipped):
    """A ping after messages that a box in front must hold back: it is answered under the box, so a pong with
    nothing before it shows that the client read past them and kept them for later."""
    conn.send_packet(SC_PING, struct.pack("<ii", 6, 6))
    packet = conn.read_packet()
    while packet is not None and packet[0] in skipped:
        packet = conn.read_packet()
    if packet is None:
        raise ScenarioFailed("the client closed while the box was up")
    if packet[0] != CS_PONG:
        raise ScenarioFailed("%s came through while the box was up (client type %d)" % (what, packet[0]))
    say(name)


def expect_targeted(conn, target, skipped):
    """The server moves the target to a known object: the client says so once it reads the message, which
    is only after any box in front has closed."""
    conn.send_packet(SC_UPDATETARGET, struct.pack("<i", target))
    reply = Reader(conn.expect_skipping(CS_TARGET, skipped))
    if reply.i32() != target:
        raise ScenarioFailed("targeted another object than %d" % target)
    reply.done()


def scenario_prompts(conn, args):
    """Prompts the server opens, in the world: a "rename" text prompt with an empty text (the player types
    "Nova" and presses Return: CSMmadetextentry "rename", the value, "Nova"); a second one the player cancels
    with Escape (nothing is sent: the target the server moves next is the first answer); then a modal message
    whose box holds back the next target (a ping after it is answered first) until the player closes it, and a
    ping answered after it. Then, with 12345 credits, a "gift" credit prompt for player 77: the player types
    "5k" and Return into the quantity entry, and CSMmadetextentry "gift", 77, "5000" comes back."""
    enter_game(conn, args)
    skipped = IN_GAME_UNASKED
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    for state in (ship_state(500, 0, 0, "Mine"), station_state(600, 300, 0, "Haven"),
                  wormhole_state(700, 0, -500, "Rift", link=4)):
        conn.send_packet(SC_NEWSOB, state)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    probe_step(conn, "world", skipped)
    rename = cstring("rename") + cstring("Name your ship") + cstring("") + struct.pack("<i", 500)
    send_with_ping(conn, SC_TEXTENTRY, rename, "rename-up", skipped)
    answer = Reader(conn.expect_skipping(CS_MADETEXTENTRY, skipped))
    if (answer.string(), answer.i32(), answer.string()) != (b"rename", 500, b"Nova"):
        raise ScenarioFailed("wrong text entry answer " + answer.payload.hex())
    answer.done()
    say("renamed")
    send_with_ping(conn, SC_TEXTENTRY, rename, "second-up", skipped)
    expect_targeted(conn, 600, skipped)
    say("cancelled")
    send_with_ping(conn, SC_MODALMSG, cstring("Sector sealed"), "box-up", skipped)
    conn.send_packet(SC_UPDATETARGET, struct.pack("<i", 700))
    expect_held_back(conn, "target-held", "the target", skipped)
    reply = Reader(conn.expect_skipping(CS_TARGET, skipped))
    if reply.i32() != 700:
        raise ScenarioFailed("targeted another object than 700")
    reply.done()
    say("box-closed")
    probe_step(conn, "pinged", skipped)
    conn.send_packet(SC_CREDITS, struct.pack("<qi", 12345, 0))
    conn.send_packet(SC_TEXTENTRY, cstring("gift") + cstring("") + cstring("") + struct.pack("<i", 77))
    probe_step(conn, "gift-up", skipped)
    answer = Reader(conn.expect_skipping(CS_MADETEXTENTRY, skipped))
    if (answer.string(), answer.i32(), answer.string()) != (b"gift", 77, b"5000"):
        raise ScenarioFailed("wrong credit answer " + answer.payload.hex())
    answer.done()
    say("gift-sent")


def scenario_social(conn, args):
    """The social windows on the wire, in the game entered through the login screen (see social_prompts)."""
    enter_game_through_login(conn, args)
    skipped = IN_GAME_UNASKED
    probe_step(conn, "in-game", skipped)
    social_prompts(conn, skipped)
    # The test closes the window: the client logs out.
    conn.expect_skipping(CS_LOGOUT, skipped)


def social_prompts(conn, skipped):
    """The social windows on the wire: the friends list arrives; the player opens the contacts dialog from the
    bottom bar, whose friends page asks for the whole list (CSMstalkermsg 0), and adds "Eve" through the
    name-entry view (CSMstalkermsg 1 "Eve"), which the server confirms; a squad invitation with "Yes" and "No"
    is answered Yes with Return (CSMmadelistselection "groupinvite", 41, "yes"); an object's XML prompt (a text
    prompt at the cursor) takes "abc" and its OK button (CSMsetsobxml 500, "abc")."""
    friends = [("Bob", 1, ""), ("  carol\r\n", 0, "Away")]
    conn.send_packet(SC_FRIENDS, struct.pack("<Bi", 1, len(friends)) +
                     b"".join(cstring(name) + struct.pack("<B", online) + cstring(status)
                              for name, online, status in friends))
    probe_step(conn, "friends-sent", skipped)
    ask = Reader(conn.expect_skipping(CS_STALKERMSG, skipped))
    if ask.u8() != 0:
        raise ScenarioFailed("the friends page asked with another code than 0")
    ask.done()
    say("contacts-open")
    add = Reader(conn.expect_skipping(CS_STALKERMSG, skipped))
    if (add.u8(), add.string()) != (1, b"Eve"):
        raise ScenarioFailed("wrong friend request " + add.payload.hex())
    add.done()
    conn.send_packet(SC_FRIENDS, struct.pack("<Bi", 1, 1) + cstring("Eve") + struct.pack("<B", 1) + cstring(""))
    say("friend-added")
    invite = (cstring("Orrin invites you into his squad.") + cstring("groupinvite") + struct.pack("<i", 41) +
              struct.pack("<hh", 3, 1) + cstring("") + cstring("Answer") +
              cstring("yes") + cstring("Yes") + cstring("no") + cstring("No") + struct.pack("<B", 1))
    conn.send_packet(SC_LISTSELECTION, invite)
    probe_step(conn, "list-up", skipped)
    choice = Reader(conn.expect_skipping(CS_MADELISTSELECTION, skipped))
    if (choice.string(), choice.i32(), choice.string()) != (b"groupinvite", 41, b"yes"):
        raise ScenarioFailed("wrong list answer " + choice.payload.hex())
    choice.done()
    say("list-answered")
    conn.send_packet(SC_SOBXML, struct.pack("<i", 500) + cstring(""))
    probe_step(conn, "xml-up", skipped)
    edit = Reader(conn.expect_skipping(CS_SETSOBXML, skipped))
    if (edit.i32(), edit.string()) != (500, b"abc"):
        raise ScenarioFailed("wrong text prompt answer " + edit.payload.hex())
    edit.done()
    say("xml-answered")


SC_TEAM = 38
SC_TEAMDATA = 39
SC_TEAMMEMBER = 40
SC_GROUP = 82
SC_GROUPMEMBER = 83
CS_GROUP = 99
CS_ACQUIRETEAMSKILL = 134
CS_SETINSTANCEDIFFICULTY = 158


def scenario_squad_team(conn, args):
    """The squad and team pages on the wire, in the game entered through the login screen: the player is in
    squad 77, led by bob (5), with Ann (7), and is a Director (rank 1) of the team Star Wardens (31), whose
    data (900 credits, a tithe of 0.1234, level 12.5) and two online members follow. The player opens the
    contacts dialog (its friends page asks for the list, CSMstalkermsg 0), moves the squad's difficulty
    slider to position 11 and confirms: CSMsetinstancedifficulty 210 (2.1 rounded, not cut to 209); confirms
    the leave: CSMgroup 3, 0, 0, ""; looks at the team page and trains the team's second skill:
    CSMacquireTeamskill 1."""
    enter_game_through_login(conn, args)
    skipped = IN_GAME_UNASKED
    conn.send_packet(SC_GROUP, struct.pack("<iiBB", 77, 5, 0, 1))
    for member_id, name in ((5, "bob"), (7, "Ann")):
        conn.send_packet(SC_GROUPMEMBER, struct.pack("<i", member_id) + cstring(name))
    conn.send_packet(SC_TEAM, struct.pack("<ii", 31, 0) + cstring("Star Wardens") + struct.pack("<h", 1))
    conn.send_packet(SC_TEAMDATA, struct.pack("<iQddi", 0, 900, 0.1234, 12.5, 0))
    # Id, name, rank, last seen (-1: online), level, class, subscriber.
    for member_id, name, rank, level, class_name, subscriber in ((4, "Berserk", 1, 40, "Berserker Class", 1),
                                                                  (9, "Oberon", 5, 12, "No Class", 0)):
        conn.send_packet(SC_TEAMMEMBER, struct.pack("<i", member_id) + cstring(name) +
                         struct.pack("<hih", rank, -1, level) + cstring(class_name) + struct.pack("<B", subscriber))
    probe_step(conn, "squad-and-team-sent", skipped)
    ask = Reader(conn.expect_skipping(CS_STALKERMSG, skipped))
    if ask.u8() != 0:
        raise ScenarioFailed("the friends page asked with another code than 0")
    ask.done()
    say("contacts-open")
    difficulty = Reader(conn.expect_skipping(CS_SETINSTANCEDIFFICULTY, skipped))
    say("difficulty %d" % difficulty.i32())
    difficulty.done()
    leave = Reader(conn.expect_skipping(CS_GROUP, skipped))
    if (leave.i32(), leave.i32(), leave.i32(), leave.string()) != (3, 0, 0, b""):
        raise ScenarioFailed("wrong squad leave " + leave.payload.hex())
    leave.done()
    say("squad-left")
    train = Reader(conn.expect_skipping(CS_ACQUIRETEAMSKILL, skipped))
    say("team-skill %d" % train.i16())
    train.done()
    # The test closes the window: the client logs out.
    conn.expect_skipping(CS_LOGOUT, skipped)


CS_RTSNORMALWITHPOS = 94


def scenario_space_panel(conn, args):
    """Orders to the player's own ships through the space panel: the player's ship 500 at the origin and two
    ships of the same owner (42), 801 and 802, to its left. The test drags a box over both and right-clicks in
    empty space to the right of the player's ship: CSMrtsNormalwithpos carries both ids in ascending order (no
    count) and the point in the world under the pointer, which the server reports."""
    enter_game_through_login(conn, args)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 0, 0, "Mine", owner=42), ship_state(802, -150, 60, "Wing", owner=42),
                      ship_state(801, -150, -60, "Escort", owner=42)], 500)
    probe_step(conn, "world-taken", skipped)
    order = Reader(conn.expect_skipping(CS_RTSNORMALWITHPOS, skipped))
    if len(order.payload) != 16:
        raise ScenarioFailed("an order of %d bytes for two ships: %s" % (len(order.payload), order.payload.hex()))
    ships = (order.i32(), order.i32())
    x, y = order.i32(), order.i32()
    order.done()
    if ships != (801, 802):
        raise ScenarioFailed("ordered ships %r, expected 801 and 802" % (ships,))
    say("ordered 801 802 to %d,%d" % (x, y))
    conn.expect_skipping(CS_LOGOUT, skipped)


def scenario_quick_keys(conn, args):
    """The action bar's quick keys: the player's ship (500) holds a laser (900), which the server puts on quick
    key 3. The test drags that button onto the empty key 5: the client stores the laser on key 5 and clears key
    3, one CSMsetquickkey each (key index, item id, item type id), in either order."""
    enter_game_through_login(conn, args)
    skipped = IN_GAME_UNASKED + (CS_GETITEMDESC,)
    send_world(conn, [ship_state(500, 0, 0, "Mine")], 500)
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + weapon_record(900, "Laser"))
    conn.send_packet(SC_QUICKKEY, struct.pack("<hiiii", 3, 900, 11, 1, 1) + cstring("Laser"))
    probe_step(conn, "keyed", skipped)
    stored = set()
    for _ in range(2):
        key = Reader(conn.expect_skipping(CS_SETQUICKKEY, skipped))
        stored.add((key.i16(), key.i32(), key.i32()))
        key.done()
    if stored != {(5, 900, 11), (3, 0, 0)}:
        raise ScenarioFailed("quick keys stored %r, expected the laser on 5 and 3 cleared" % sorted(stored))
    say("moved 3 to 5")
    conn.expect_skipping(CS_LOGOUT, skipped)


def wait_for_test(args, what):
    """Waits for the test's SIGUSR1 (the scenario's name is in SIGNALLED_SCENARIOS)."""
    if signal.sigtimedwait([signal.SIGUSR1], args.timeout) is None:
        raise ScenarioFailed("the test did not signal: " + what)


def scenario_character_windows(conn, args):
    """The character windows fed by the server in the world, entered through the login screen: the kills,
    skill levels (a combat focus at 3, a zerker class at 2 and its first sub-skill at 3), seven skill points,
    one class skill point (the next at level 40), a notification with a count-down and a black-box text; a ping
    after them is answered once the client has read them all. The player opens the sheet with its key, picks the
    class skill page and clicks the class's next node: CSMacquireskill for the zerker class (100), which the
    server answers with its new level 3 and no class skill point left. Once the test has seen the trained node
    and closed the sheet (SIGUSR1), a three-page story. Then the player's missions, the first inactive until the
    player activates it (CSMactivatemission, which the server checks), and the lockouts."""
    conn.pass_over_missions_ask = False
    conn.mission_flags = {11: MISSION_INACTIVE}
    enter_game_through_login(conn, args)
    asked = set()
    # Kills, level, death debt, Space Points, subscription days.
    conn.send_packet(SC_KILLS, struct.pack("<iddii", 12, 5.0, 0.0, 250, 30))
    skills = [(27, 3), (100, 2), (107, 3)]
    conn.send_packet(SC_SKILL, struct.pack("<h", len(skills)) +
                     b"".join(struct.pack("<hh", skill, level) for skill, level in skills))
    conn.send_packet(SC_SKILLPOINTS, struct.pack("<i", 7))
    conn.send_packet(SC_ADVSKILLPOINTS, struct.pack("<ii", 1, 40))
    # Title, text, then (without the millisecond feature) the kind and the minutes.
    conn.send_packet(SC_NOTIFICATION, cstring("Invasion") + cstring("Raiders gather near the gate: 100%") +
                     struct.pack("<ii", 6, 90))
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 9) + cstring("Flight recorder: %s %d nothing more") +
                     cstring(""))
    probe_answering_missions(conn, "windows-fed", asked)
    train = expect_answering_missions(conn, CS_ACQUIRESKILL, asked)[1]
    if train != struct.pack("<h", 100):
        raise ScenarioFailed("wrong skill training " + train.hex())
    say("asked-to-train 100")
    conn.send_packet(SC_SKILL, struct.pack("<hhh", 1, 100, 3))
    conn.send_packet(SC_ADVSKILLPOINTS, struct.pack("<ii", 0, 40))
    probe_answering_missions(conn, "class-trained", asked)
    wait_for_test(args, "the sheet closed")
    pages = ["The first page.", "The second page.", "The last page."]
    conn.send_packet(SC_STORYBOX, struct.pack("<i", len(pages)) + b"".join(cstring(page) for page in pages))
    probe_answering_missions(conn, "story-sent", asked)
    send_mission_list(conn)
    probe_answering_missions(conn, "missions-listed", asked)
    # The player opens the missions page: the list is asked for once per login, by the page or, when its
    # period ended first, by the tracker.
    if TRACKER_ASK not in asked:
        expect_answering_missions(conn, CS_MYMISSIONS, asked)
        asked.add(TRACKER_ASK)
    send_mission_list(conn)
    probe_answering_missions(conn, "missions-page-open", asked)
    # The player picks the first mission (the tracker, which follows both, may ask first): its texts are
    # asked for, and they come.
    while 11 not in asked:
        expect_answering_missions(conn, CS_PONG, asked, ping=False)
    probe_answering_missions(conn, "mission-shown", asked)
    # The first mission came inactive; the player activates it from the page, and the server's new details
    # (active) put it in the tracker under the second mission, which the tracker followed from the list.
    activate = Reader(expect_answering_missions(conn, CS_ACTIVATEMISSION, asked)[1])
    mission_id = activate.i16()
    activate.done()
    say("activated %d" % mission_id)
    conn.mission_flags[mission_id] = 0
    send_mission_details(conn, mission_id)
    probe_answering_missions(conn, "tracked", asked)
    # The player opens the lockouts from the page: the window asks for the list, which fills it.
    expect_answering_missions(conn, CS_GETLOCKOUTLIST, asked)
    conn.send_packet(SC_LOCKOUTLIST, struct.pack("<qq", 5400, 3 * 86400) +
                     cstring("Pirate Nest") + struct.pack("<iB", 3600, 1) +
                     cstring("Kessel %s Reach") + struct.pack("<iB", 86400, 0))
    probe_answering_missions(conn, "lockouts-listed", asked)


CS_ACCEPTMISSION = 63
# The details' parts: name, description, summary and the giver's name, for the giver's window.
GIVER_PARTS = 0x01 | 0x02 | 0x04 | 0x20 | 0x80


def scenario_mission_giver(conn, args):
    """A mission giver at a station, entered through the login screen: the player's ship (500) docks at Haven
    (600); the details of mission 21, offered (status 0) and sent to the giver's window (parts bit 0x80), open
    the giver, whose Accept the player clicks: CSMacceptmission with the mission's id, which the server checks."""
    enter_game_through_login(conn, args)
    skipped = (CS_SOBPOSITION,)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    for state in (ship_state(500, 300, 0, "Mine"), station_state(600, 300, 0, "Haven")):
        conn.send_packet(SC_NEWSOB, state)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    conn.send_packet(SC_DOCK, dock_payload(600, "Trade hub"))
    expect_station_requests(conn, 600, skipped)
    probe_step(conn, "docked", skipped)
    texts = ["Pirate Nest", "Raiders have built a nest in the belt. Clear them out.%rewards",
             "Destroy the pirate outpost.", "Ona Vell"]
    conn.send_packet(SC_MISSIONDETAILS, struct.pack("<hBhhh", 21, 0, GIVER_PARTS, 2, 3) +
                     b"".join(cstring(text) for text in texts))
    probe_step(conn, "offered", skipped)
    accept = Reader(conn.expect_skipping(CS_ACCEPTMISSION, skipped))
    mission_id = accept.i16()
    accept.done()
    say("accepted %d" % mission_id)
    conn.expect_skipping(CS_LOGOUT, skipped)


MISSION_TEXTS = {11: ("Ore for Kessel", "Mine ore %s %d in the belt.%rewards", "Bring 20 ore.", "0 of 20"),
                 12: ("Pirate Nest", "Clear the nest.", "Destroy the outpost.", "")}


TRACKER_ASK = "tracker"
# What the character sheet asks for whenever it opens.
SHEET_REFRESH = (CS_SKILLPOINTDEBT, CS_GETOWNERSHIPSLOTS)


CS_ACTIVATEMISSION = 116
# What the server keeps of the player's missions: their flags (2: inactive), as the list and the details send them.
MISSION_INACTIVE = 2


def send_mission_details(conn, mission_id):
    """A mission's texts (status 2, portraits 5 and 6), no follow-up mission, and its flags as the server keeps
    them."""
    conn.send_packet(SC_MISSIONDETAILS, struct.pack("<hBhhh", mission_id, 2, 15, 5, 6) +
                     b"".join(cstring(text) for text in MISSION_TEXTS[mission_id]) +
                     struct.pack("<hB", 0, conn.mission_flags.get(mission_id, 0)))


def expect_answering_missions(conn, wanted, asked, ping=True):
    """Reads up to the wanted client message, answering every mission request on the way with that mission's
    texts (status 2, portraits 5 and 6) and noting its id in asked. With ping off, one packet at most."""
    while True:
        packet = conn.read_packet()
        if packet is None:
            raise ScenarioFailed("the client closed before type %d" % wanted)
        msg_type, payload = packet[0], packet[1]
        if msg_type == CS_OPENMISSION:
            request = Reader(payload)
            mission_id, parts = request.i16(), request.i16()
            request.done()
            if parts != 15 or mission_id not in MISSION_TEXTS:
                raise ScenarioFailed("wrong mission request " + payload.hex())
            asked.add(mission_id)
            send_mission_details(conn, mission_id)
            if not ping:
                return packet
            continue
        if msg_type in IN_GAME_UNASKED or msg_type in SHEET_REFRESH:
            continue
        if msg_type == CS_MYMISSIONS and wanted != CS_MYMISSIONS and TRACKER_ASK not in asked:
            # The tracker asks once per login, when its period ends, unless the missions window asked first:
            # on a slow machine that can come before or after the page opens.
            asked.add(TRACKER_ASK)
            continue
        if msg_type != wanted:
            raise ScenarioFailed("expected client type %d, got %d" % (wanted, msg_type))
        return packet


def probe_answering_missions(conn, name, asked):
    """A probe step that answers the mission requests arriving before the pong."""
    conn.send_packet(SC_PING, struct.pack("<ii", 5, 5))
    expect_answering_missions(conn, CS_PONG, asked)
    say(name)


def send_mission_list(conn):
    """The player's missions for the missions window (a negative count): id, status, title, a second text,
    type and flags each."""
    missions = [(11, 2, "Ore for Kessel", 2), (12, 0, "Pirate Nest", 4)]
    conn.send_packet(SC_MISSIONLIST, struct.pack("<h", -len(missions)) +
                     b"".join(struct.pack("<hB", mission_id, status) + cstring(name) + cstring("") +
                              struct.pack("<BB", kind, conn.mission_flags.get(mission_id, 0))
                              for mission_id, status, name, kind in missions))


# The pop-up flags the server keeps for the account, by their keys in ascending order.
POPUP_KEYS = ["showbasedamage", "showcredits", "showcrit", "showdamage", "showdronedamage", "showpain",
              "showscoop", "showslvcredits", "showslvdamage", "showtrade"]


def expect_options(conn):
    """The client's pop-up flags: every key once, in ascending order, each "true" or "false"."""
    options = Reader(conn.expect(CS_OPTIONS))
    pairs = []
    while options.at < len(options.payload):
        pairs.append((options.string().decode("latin-1"), options.string().decode("latin-1")))
    keys = [key for key, _ in pairs]
    if keys != POPUP_KEYS:
        raise ScenarioFailed("wrong option keys %r" % (keys,))
    if any(value not in ("true", "false") for _, value in pairs):
        raise ScenarioFailed("wrong option values %r" % (pairs,))
    return dict(pairs)


def scenario_options(conn, args):
    """The account's options: after the logon the server says only critical-hit pop-ups are wanted; the
    player's Defaults send every flag off, and a later Save sends the flags again; then the logout."""
    answer_globals(conn, HIGH_VERSION_BYTES | HIGH_BUILD, LOW_SCRAMBLE_VERSION)
    expect_logon(conn, args)
    conn.send_packet(SC_SERVEROPTIONS, options_payload([("showcrit", "true")]))
    conn.send_packet(SC_PING, struct.pack("<ii", 3, 3))
    conn.expect(CS_PONG)
    say("options-sent")
    defaults = expect_options(conn)
    if set(defaults.values()) != {"false"}:
        raise ScenarioFailed("defaults sent %r" % (defaults,))
    say("defaults-received")
    expect_options(conn)
    say("saved-options-received")
    conn.expect(CS_LOGOUT)
    conn.expect_end()


def scenario_rebound_keys(conn, args):
    """A station within docking reach of the player's ship: the test presses the key it bound to docking,
    and the server sees the dock request."""
    enter_game(conn, args)
    send_world(conn, [ship_state(500, 0, 0, "Mine"), station_state(600, 150, 0, "Haven")], 500)
    conn.send_packet(SC_PING, struct.pack("<ii", 9, 9))
    skipped = (CS_SOBPOSITION,)
    conn.expect_skipping(CS_PONG, skipped)
    say("world-taken")
    dock = Reader(conn.expect_skipping(CS_DOCK, skipped))
    if dock.i32() != 600:
        raise ScenarioFailed("dock request for another base")
    dock.done()
    say("dock-asked")
    conn.expect_skipping(CS_LOGOUT, skipped)


def mod_table_payload(mods):
    """Type 191: the mod count, then per mod its id (i32), name, description and forged description, minimum
    and maximum tech (i16 each), a byte, the forced upgrade (i64) and its parameters: type (i8), base and a
    second value (f64), level-scaled (u8), per level and level scale (f64), no-bonus and multiplicative (u8)."""
    payload = struct.pack("<i", len(mods))
    for mod_id, name in mods:
        payload += struct.pack("<i", mod_id) + cstring(name) + cstring("Adds $DAMAGE$") + cstring("")
        payload += struct.pack("<hhBqi", 1, 20, 0, 0, 1)
        payload += struct.pack("<bddBddBB", 0, 1.1, 0.0, 1, 0.01, 0.2, 0, 0)
    return payload


def scenario_mods_store(conn, args):
    """A store purchase and the mod table: a successful space-point purchase (type 178) puts up its "Purchase
    Success" box, under which only pings are answered; the mod table (type 191) and a target the server sets
    wait behind it with the player's selected items (a ping after them is answered first, its probe still
    without them), so the client targets the station (and says so) only once the player has closed the box;
    the probe then shows the selected items and counts the mods.

    Then the store, whose button the globals' feature word shows: the account's values and an offer; the
    player buys the home page's second popular item (id 2) answering Yes, and its result box shows; a second
    purchase answered No and a third whose box is closed send nothing, so the next message is the conversion
    of 40 Space Points answered Yes; its "Processing" box shows until the result comes."""
    station_setup(conn, args, HIGH_FEATURE_STORE | HIGH_FEATURE_SPEX)
    skipped = (CS_SOBPOSITION,)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    probe_step(conn, "control", skipped)
    conn.send_packet(SC_MTXRESULT, struct.pack("<BB", 1, 1) + cstring("ignored on success"))
    probe_step(conn, "box-up", skipped)
    conn.send_packet(SC_MODSYSTEMSTATE, mod_table_payload([(1, "Keen"), (2, "Light"), (-4, "Odd")]))
    conn.send_packet(SC_SELECTITEMS, struct.pack("<iiiii", 500, 3, 902, 900, 902))
    conn.send_packet(SC_UPDATETARGET, struct.pack("<i", 600))
    expect_held_back(conn, "held", "the target", skipped)
    expect_target(conn, 600, skipped)
    probe_step(conn, "mods", skipped)
    # Last login 0, the expiry not sent (all bits set), 250 Space Points, 30 days; offer 1.
    conn.send_packet(SC_ACCOUNTINFO, struct.pack("<qqii", 0, -1, 250, 30))
    conn.send_packet(SC_AVAILABLEOFFERS, struct.pack("<hH", 1, 1))
    # The player reaches for the store once the client has read its data.
    probe_step(conn, "store-data", skipped)
    (item,) = struct.unpack("<i", conn.expect_skipping(CS_GAMESTOREPURCHASE, skipped))
    say("purchased %d" % item)
    conn.send_packet(SC_MTXRESULT, struct.pack("<BB", 1, 1) + cstring("ignored on success"))
    probe_step(conn, "purchase-box", skipped)
    # A purchase arriving before the conversion fails the scenario. The Escape that closes the third box may
    # also reach the game, which then clears the target.
    (points,) = struct.unpack("<i", conn.expect_skipping(CS_BUYSUBSCRIPTION, skipped + (CS_TARGET,)))
    say("converted %d" % points)
    probe_step(conn, "converting", skipped)
    conn.send_packet(SC_MTXRESULT, struct.pack("<BB", 1, 0) + cstring("ignored on success"))
    probe_step(conn, "conversion-box", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def scenario_update(conn, args):
    """Demands a newer client: the client starts its updater and leaves in order (it logs out)."""
    answer_globals(conn)
    conn.send_packet(SC_UPDATECLIENT)
    say("update-demanded")
    conn.expect(CS_LOGOUT)
    conn.expect_end()


def scenario_tutorial(conn, args):
    """The tutorial's hint for a player who looks lost after login: the player's ship (500) at the origin with
    nothing within 800 of it and a wormhole (700) 3000 away. About thirty seconds of the client's clock after
    its start the hint targets the wormhole (CSMtarget 700). With --quiet-pings (the client's tutorial file
    counts the hint as shown, and the test starts the client's clock past those thirty seconds) the server
    pings that many times, each once the last was answered, and no target may come before the answers."""
    enter_game(conn, args)
    skipped = IN_GAME_UNASKED
    send_world(conn, [ship_state(500, 0, 0, "Mine"), wormhole_state(700, 3000, 0, "Rift")], 500)
    probe_step(conn, "world", skipped)
    if args.quiet_pings > 0:
        # Each answer comes from a frame of the client after the last, whose tutorial step has run: the hint,
        # due from the first of them, would have come before the answers.
        for _ in range(args.quiet_pings):
            conn.send_packet(SC_PING, struct.pack("<ii", 5, 5))
            conn.expect_skipping(CS_PONG, skipped)
        say("no-target")
    else:
        expect_target(conn, 700, skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


def scenario_chat(conn, args):
    """The chat of an in-process client: after the globals, a line in "All" from Ann and a private line from
    Zed; then the player's whisper to Zed (CSMtextmessage on channel 3 with the recipient); then the chat's
    "help" asks for the server's help (CSMhelpmsg 0), which the server answers with its help text (kind 16)."""
    answer_globals(conn)
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 3) + cstring("hi all") + cstring("") + cstring("Ann"))
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 2) + cstring("psst") + cstring("Zed") + cstring("Zed"))
    say("lines-sent")
    whisper = Reader(conn.expect(CS_TEXTMESSAGE))
    if (whisper.u8(), whisper.string(), whisper.string()) != (3, b"hello", b"Zed"):
        raise ScenarioFailed("wrong whisper " + whisper.payload.hex())
    whisper.done()
    say("whispered")
    help_request = Reader(conn.expect(CS_HELPMSG))
    if help_request.u8() != 0:
        raise ScenarioFailed("wrong help request")
    help_request.done()
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 16) + cstring("Server commands: /mc") + cstring(""))
    say("help-answered")
    conn.expect(CS_LOGOUT)
    conn.expect_end()


def scenario_chat_client(conn, args):
    """The chat of the client program in the game entered through the login screen: lines in "All" from Ann and
    from Kade, Kade's holding a squad link, which the player clicks once it is drawn (CSMtextmessage
    "/squadjoin 12" on channel 0); then a private line from Zed holding an item link, whose rarity the client
    asks for in bulk (answered: rare). The player opens the chat's input line with Return and types the whisper
    "/w Zed hello" (CSMtextmessage on channel 3 with the recipient), then "/help" (CSMhelpmsg 0), which the
    server answers with its help text (kind 16). Then the logout."""
    enter_game_through_login(conn, args)
    skipped = IN_GAME_UNASKED
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 3) + cstring("hi all") + cstring("") + cstring("Ann"))
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 3) + cstring("join us [S12]") + cstring("") +
                     cstring("Kade"))
    probe_step(conn, "lines-all", skipped)
    # Each answered ping makes the client's probe tell where the link was drawn: the test clicks it once it
    # is there.
    join = Reader(expect_while_pinging(conn, CS_TEXTMESSAGE, skipped, "the squad join"))
    if (join.u8(), join.string()) != (0, b"/squadjoin 12"):
        raise ScenarioFailed("wrong squad join " + join.payload.hex())
    join.done()
    say("squad-joined")
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 2) + cstring("psst [[Ion Cannon]]") + cstring("Zed")
                     + cstring("Zed"))
    rarities = Reader(conn.expect_skipping(CS_REQUEST_ITEM_RARITIES_BULK, skipped))
    request_id = rarities.i32()
    if (rarities.i32(), rarities.string()) != (1, b"Ion Cannon"):
        raise ScenarioFailed("wrong rarity request " + rarities.payload.hex())
    rarities.done()
    conn.send_packet(SC_ITEM_RARITIES_BULK, struct.pack("<iiB", request_id, 1, 3))
    probe_step(conn, "lines", skipped)
    whisper = Reader(conn.expect_skipping(CS_TEXTMESSAGE, skipped))
    if (whisper.u8(), whisper.string(), whisper.string()) != (3, b"hello", b"Zed"):
        raise ScenarioFailed("wrong whisper " + whisper.payload.hex())
    whisper.done()
    say("whispered")
    help_request = Reader(conn.expect_skipping(CS_HELPMSG, skipped))
    if help_request.u8() != 0:
        raise ScenarioFailed("wrong help request")
    help_request.done()
    conn.send_packet(SC_TEXTMESSAGE, struct.pack("<B", 16) + cstring("Server commands: /mc") + cstring(""))
    probe_step(conn, "help-answered", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


CS_TRANSWARP = 138
CS_REQUESTSHIPSTATS = 143
CS_SHIPSTATWINDOW = 144
SC_TRANSWARP = 149
SC_SENDSHIPSTATS = 159
SC_SENDBUFFS = 160
SC_SENDBUFFEDSTATS = 161


def transwarp_payload(destinations, echo, reach):
    """SC_transwarp: the destination galaxies, the echo value the jump request carries back, the reach in
    jumps."""
    return (struct.pack("<i", len(destinations)) + struct.pack("<%di" % len(destinations), *destinations) +
            struct.pack("<ii", echo, reach))


def scenario_ship_windows(conn, args):
    """The transwarp and statistics windows. In galaxy Alpha (3) of the list Alpha - Beta (4) - Gamma (5) the
    server offers Beta and Gamma: the player picks Beta, warps and answers Yes, and the request carries
    Beta and the echo value. Offered again, Gamma is picked and the box closed with Escape: nothing is sent.
    Then the statistics key opens the window, which reports itself open and asks
    for the tables once; the answers (stats, buffs, buffed stats) ask for nothing more."""
    enter_game(conn, args)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    probe_step(conn, "in-alpha")
    for galaxy_id, name, links in ((3, "Alpha", [4]), (4, "Beta", [3, 5]), (5, "Gamma", [4])):
        conn.send_packet(SC_GALMAP, galmap_payload(galaxy_id, name, galaxy_id * 100.0, 0.0, links))
        conn.expect(CS_GETGALMAP)
    conn.send_packet(SC_GALAXYLISTEND)
    skipped = (CS_SOBPOSITION,)
    send_world(conn, [ship_state(500, 0, 0, "Mine")], 500)
    conn.send_packet(SC_TRANSWARP, transwarp_payload([4, 5], 4242, 3))
    probe_step(conn, "transwarp-up", skipped)
    request = Reader(conn.expect_skipping(CS_TRANSWARP, skipped))
    galaxy, echo = request.i32(), request.i32()
    request.done()
    if (galaxy, echo) != (4, 4242):
        raise ScenarioFailed("transwarp request for %d with %d" % (galaxy, echo))
    say("jumping 4")
    conn.send_packet(SC_TRANSWARP, transwarp_payload([4, 5], 4343, 3))
    probe_step(conn, "transwarp-again", skipped)
    # The abandoned jump sends nothing: the statistics window's request is the next message.
    conn.expect_skipping(CS_REQUESTSHIPSTATS, skipped)
    opened = Reader(conn.expect_skipping(CS_SHIPSTATWINDOW, skipped))
    if opened.u8() != 1:
        raise ScenarioFailed("the statistics window reported itself closed")
    opened.done()
    say("stats-asked")
    conn.send_packet(SC_SENDSHIPSTATS, struct.pack("<ddi", 0.12, 0.05, 2) + struct.pack("<ifif", 4, 0.9, 14, 1.1))
    conn.send_packet(SC_SENDBUFFS, struct.pack("<i", 1) + struct.pack("<BfBi", 0, 250.0, 0, 60000))
    conn.send_packet(SC_SENDBUFFEDSTATS, struct.pack("<i", 1) + struct.pack("<if", 0, 0.8) + struct.pack("<i", 1) +
                     cstring("Laser") + struct.pack("<i", 3) + struct.pack("<3f", 1.0, 100.0, 5.0))
    # The buffs show the figures again without a new request.
    probe_step(conn, "stats-filled", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


CS_ORDERS = 46
SC_ORDERS = 52


def orders_payload(ship_id, max_orders, goods, orders):
    """SC_orders: the slave ship, the longest list allowed, the goods names by id, then each order as kind,
    target and extra."""
    payload = struct.pack("<ihh", ship_id, max_orders, len(goods))
    for goods_id, name in goods:
        payload += struct.pack("<h", goods_id) + cstring(name)
    payload += struct.pack("<h", len(orders))
    for kind, target, extra in orders:
        payload += struct.pack("<Bih", kind, target, extra)
    return payload


def scenario_slave_orders(conn, args):
    """The slave order window. The server sends slave 900's list (Jump to Beta, Buy Ore; at most 4 orders):
    the player selects the Buy row, deletes it, adds Deactivate after the jump and presses OK. The list
    comes back as Jump to Beta, Deactivate, with the extras as they were."""
    enter_game(conn, args)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    probe_step(conn, "in-alpha")
    for galaxy_id, name, links in ((3, "Alpha", [4]), (4, "Beta", [3])):
        conn.send_packet(SC_GALMAP, galmap_payload(galaxy_id, name, galaxy_id * 100.0, 0.0, links))
        conn.expect(CS_GETGALMAP)
    conn.send_packet(SC_GALAXYLISTEND)
    skipped = (CS_SOBPOSITION,)
    send_world(conn, [ship_state(500, 0, 0, "Mine")], 500)
    conn.send_packet(SC_ORDERS, orders_payload(900, 4, [(7, "Ore")], [(3, 4, 12), (0, 7, 0)]))
    probe_step(conn, "orders-up", skipped)
    sent = Reader(conn.expect_skipping(CS_ORDERS, skipped))
    ship_id, count = sent.i32(), sent.i16()
    orders = [(sent.u8(), sent.i32(), sent.i16()) for _ in range(count)]
    sent.done()
    if (ship_id, orders) != (900, [(3, 4, 12), (4, 0, 0)]):
        raise ScenarioFailed("orders for %d: %r" % (ship_id, orders))
    say("orders-sent")
    conn.expect_skipping(CS_LOGOUT, skipped)


CS_TRANSFERITEM = 24
CS_REPAIRITEMS = 111
CS_DESTROYITEM = 115
CS_GETASHIPINVENTORY = 92
CS_GETASHIPSECONDARYINFOS = 93
SC_ITEMLIST_INDEPENDENT = 108
SC_ITEMDURABILITY = 128


def augmenter_record(item_id, name):
    """An equipped augmenter (kind 13, item type 13): wire flags equipped (0x1) and equippable (0x4)."""
    return (struct.pack("<bhiiH", 13, 12, item_id, 1, 0x5) + cstring(name) +
            struct.pack("<iihbi", 1, 2, 3, 13, 0))


def scenario_possessions_items(conn, args):
    """Item actions through the item context menu, docked at Haven (600), without control of it, with the
    player's ship (500) and a second ship of the player's, Spare (501), whose inventory window the server opens. The ship holds ore
    (900, 3), a laser (901) missing 300 of 1000 points and an equipped augmenter (902). The player moves the
    ore to Spare from the transfer list (CSMtransferitem 900 from 500 to 501, 3): the server answers with
    Spare's items, which its window shows. The player repairs the laser for credits and answers Yes
    (CSMrepairitems, limit -1, ship 500, credits, the laser); then destroys the augmenter, answering Yes and
    closing the second box, which sends nothing, then Yes twice (CSMdestroyItem). The game is entered through
    the login screen; the server pings throughout, so that the client's probe tells where rows and menu
    entries are."""
    station_setup(conn, args, enter=enter_game_through_login)
    skipped = (CS_SOBPOSITION, CS_GETASHIPINVENTORY, CS_GETASHIPSECONDARYINFOS, CS_GETITEMDESC)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    # Without control of the station: its menu entries (trade good, the station in the transfer list) stay out.
    conn.send_packet(SC_DOCK, dock_payload(600, "Trade hub", control=0))
    expect_station_requests(conn, 600, skipped, control=0)
    conn.send_packet(SC_NEWDOCKEDSOB, ship_state(501, 0, 0, "Spare"))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + item_record(900, 3))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + weapon_record(901, "Laser"))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + augmenter_record(902, "Booster"))
    conn.send_packet(SC_ITEMDURABILITY, struct.pack("<iiiiq", 500, 901, 700, 1000, 1000))
    conn.send_packet(SC_OPENINVENTORY, struct.pack("<i", 501))
    conn.send_packet(SC_OPENINVENTORY, struct.pack("<i", 0))
    probe_step(conn, "opened", skipped)

    transfer = Reader(expect_while_pinging(conn, CS_TRANSFERITEM, skipped, "the transfer"))
    moved = (transfer.i32(), transfer.i32(), transfer.i32(), transfer.i32())
    transfer.done()
    if moved != (900, 500, 501, 3):
        raise ScenarioFailed("transferred %r, expected ore 900 from 500 to 501, 3 of it" % (moved,))
    say("transferred 900")
    conn.send_packet(SC_ITEMQUANT, struct.pack("<iii", 900, 0, 500))
    conn.send_packet(SC_ITEMLIST_INDEPENDENT, struct.pack("<iii", 1, 501, 0) + item_record(900, 3))
    probe_step(conn, "moved", skipped)

    repair = Reader(expect_while_pinging(conn, CS_REPAIRITEMS, skipped, "the repair"))
    asked = (repair.i64(), repair.i32(), repair.u8(), repair.i32())
    repair.done()
    if asked != (-1, 500, 0, 901):
        raise ScenarioFailed("repair %r, expected the laser 901 of ship 500 fully for credits" % (asked,))
    say("repaired 901")

    # The first destroy ends at its second box and sends nothing: a second destroy message would come where
    # the logout is expected.
    destroy = Reader(expect_while_pinging(conn, CS_DESTROYITEM, skipped, "the destroy"))
    entry = (destroy.i32(), destroy.i32(), destroy.i32())
    destroy.done()
    if entry != (902, 1, 500):
        raise ScenarioFailed("destroyed %r, expected one augmenter 902 of ship 500" % (entry,))
    say("destroyed 902")
    expect_while_pinging(conn, CS_LOGOUT, skipped, "the logout")


CS_SELL = 12
ORE_STACKS = tuple(range(910, 916))


def scenario_inventory_sell(conn, args):
    """Selling and tossing from the item menu, through the login screen, docked at Haven (600) without control
    of it: the player's ship (500) holds six ore stacks (910-915, 1 to 6 units, "Ore A" to "Ore F") and an
    equipped augmenter (902); the server opens the ship's inventory window. The player selects the six stacks
    and sells them, answering Yes to the box that more than five items bring: CSMsell of every stack's whole
    quantity from ship 500; the server answers with their quantities at 0. The player tosses the augmenter
    and closes the toss box (Escape): nothing is sent, the logout comes next. The server pings
    throughout, so that the client's probe tells where rows and menu entries are."""
    station_setup(conn, args, enter=enter_game_through_login)
    skipped = (CS_SOBPOSITION, CS_GETITEMDESC)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    conn.send_packet(SC_DOCK, dock_payload(600, "Trade hub", control=0))
    expect_station_requests(conn, 600, skipped, control=0)
    for number, item_id in enumerate(ORE_STACKS):
        conn.send_packet(SC_ITEM, struct.pack("<i", 500) + item_record(item_id, number + 1, "Ore " + "ABCDEF"[number]))
    conn.send_packet(SC_ITEM, struct.pack("<i", 500) + augmenter_record(902, "Booster"))
    conn.send_packet(SC_OPENINVENTORY, struct.pack("<i", 0))
    probe_step(conn, "opened", skipped)

    sale = Reader(expect_while_pinging(conn, CS_SELL, skipped, "the sale"))
    sold = [(sale.i32(), sale.i32()) for _ in ORE_STACKS]
    ship = sale.i32()
    sale.done()
    if sold != [(item_id, number + 1) for number, item_id in enumerate(ORE_STACKS)] or ship != 500:
        raise ScenarioFailed("sold %r from %d, expected the six stacks whole from 500" % (sold, ship))
    say("sold 6")
    for item_id in ORE_STACKS:
        conn.send_packet(SC_ITEMQUANT, struct.pack("<iii", item_id, 0, 500))
    # A toss would come where the logout is expected.
    expect_while_pinging(conn, CS_LOGOUT, skipped, "the logout")


CS_GETCONSTRUCTION = 32
CS_CONSTRUCTIONORDER = 33
CS_GETBLUEPRINTDESC = 72
CS_TOWSHIPS = 68
CS_GETTOWABLESHIPS = 76
SC_BLUEPRINT = 37
SC_TOWABLESHIPS = 88
BLUEPRINT_ID = 12
TOWED_SHIP_ID = 4711


def builder_dock_payload(base_id, station_flag, not_player_run):
    """SC_dock with control 1, the station flag that offers construction, and base flag 2 (the station is not
    run by a player) as given; no skills, doctor or full service."""
    return (struct.pack("<ih", base_id, 1) + cstring("Yard") + struct.pack("<QQBBB", 7, 9, station_flag, 0,
                                                                          not_player_run) +
            struct.pack("<BBB", 0, 0, 0))


def scenario_player_base_building(conn, args):
    """Docked with control at a base its players run: the Construction page asks for the base's blueprints
    and the player orders one (the count prompt answered with its "1": CSMconstructionorder with code 0, the
    blueprint and 1). Undocked, then docked at a station no player runs: the Towing page asks for the towable
    ships and a double click on the one listed tows it (CSMtowships) and asks for the list again."""
    station_setup(conn, args)
    # The control tab asks for the vendibles when it exists; the item and blueprint descriptions come unasked.
    skipped = (CS_SOBPOSITION, CS_GETVENDLIST, CS_GETVENDITEMS, CS_GETITEMDESC, CS_GETBLUEPRINTDESC)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    # Shields up: the undock button asks nothing.
    conn.send_packet(SC_SHIELDS, struct.pack("<idd", 500, 80.0, 100.0))
    probe_step(conn, "control", skipped)
    conn.send_packet(SC_DOCK, builder_dock_payload(600, 1, 0))
    expect_station_requests(conn, 600, skipped)
    probe_step(conn, "docked-base", skipped)
    expect_base_request(conn, CS_GETCONSTRUCTION, 600, skipped)
    conn.send_packet(SC_BLUEPRINT, struct.pack("<Ihh", 0, BLUEPRINT_ID, 300) + cstring("Ore Silo") +
                     struct.pack("<qhqiqi", 500, 2, 40, 0, 0, 0))
    probe_step(conn, "blueprints-listed", skipped)
    order = Reader(conn.expect_skipping(CS_CONSTRUCTIONORDER, skipped))
    entry = (order.i32(), order.i16(), order.i32(), order.i32())
    order.done()
    if entry != (600, 0, BLUEPRINT_ID, 1):
        raise ScenarioFailed("ordered %r, expected one of blueprint %d at 600" % (entry, BLUEPRINT_ID))
    say("ordered")
    expect_base_request(conn, CS_UPDATEGOODSRECORD, 600, skipped)
    expect_base_request(conn, CS_UNDOCK, 600, skipped)
    conn.send_packet(SC_UNDOCK, struct.pack("<iB", 500, 1))
    conn.send_packet(SC_DOCK, builder_dock_payload(600, 0, 1))
    expect_station_requests(conn, 600, skipped)
    probe_step(conn, "docked-station", skipped)
    Reader(conn.expect_skipping(CS_GETTOWABLESHIPS, skipped)).done()
    conn.send_packet(SC_TOWABLESHIPS, struct.pack("<ii", 1, TOWED_SHIP_ID) + cstring("Old Hauler") +
                     cstring("Rim Station") + struct.pack("<B", 1))
    probe_step(conn, "towables-listed", skipped)
    tow = Reader(conn.expect_skipping(CS_TOWSHIPS, skipped))
    towed = tow.i32()
    tow.done()
    if towed != TOWED_SHIP_ID:
        raise ScenarioFailed("towed %d, expected %d" % (towed, TOWED_SHIP_ID))
    Reader(conn.expect_skipping(CS_GETTOWABLESHIPS, skipped)).done()
    say("towed")
    conn.expect_skipping(CS_LOGOUT, skipped)


CS_XFERFUNDS = 28
CS_SELLSHIP = 60
SC_DOCKEDSHIPGONE = 26
PLAYER_BASE_ID = 610
SECOND_SHIP_ID = 501


def scenario_player_base_control(conn, args):
    """Docked with control at a base its players run (a player base in view, the player's credits 12345 and a
    second ship of the player's docked there): the Control page's "Credits to Base" takes 5000 from the
    prompt (CSMxferfunds 0, the base, -5000); the Ships page sells the second ship after Yes (CSMsellship),
    and the server's answer takes it off the base."""
    enter_game(conn, args)
    conn.send_packet(SC_GALAXY, galaxy_payload(3, "Alpha", 0))
    for state in (ship_state(500, 300, 0, "Mine"), user_base_state(PLAYER_BASE_ID, 300, 0, "Keep")):
        conn.send_packet(SC_NEWSOB, state)
    probe_step(conn, "objects")
    skipped = (CS_SOBPOSITION, CS_GETVENDLIST, CS_GETVENDITEMS, CS_GETITEMDESC, CS_GETSTNSHIPS)
    conn.send_packet(SC_NEWCONTROL, struct.pack("<i", 500))
    conn.send_packet(SC_CREDITS, struct.pack("<qi", 12345, 0))
    conn.send_packet(SC_DOCK, builder_dock_payload(PLAYER_BASE_ID, 0, 0))
    expect_station_requests(conn, PLAYER_BASE_ID, skipped)
    conn.send_packet(SC_NEWDOCKEDSOB, ship_state(SECOND_SHIP_ID, 0, 0, "Spare"))
    probe_step(conn, "docked-base", skipped)

    transfer = Reader(conn.expect_skipping(CS_XFERFUNDS, skipped))
    entry = (transfer.i32(), transfer.i32(), transfer.i64())
    transfer.done()
    if entry != (0, PLAYER_BASE_ID, -5000):
        raise ScenarioFailed("transferred %r, expected 5000 from the ship to base %d" % (entry, PLAYER_BASE_ID))
    conn.send_packet(SC_CREDITS, struct.pack("<qi", 7345, 0))
    probe_step(conn, "transferred", skipped)

    sale = Reader(conn.expect_skipping(CS_SELLSHIP, skipped))
    sold = sale.i32()
    sale.done()
    if sold != SECOND_SHIP_ID:
        raise ScenarioFailed("sold ship %d, expected %d" % (sold, SECOND_SHIP_ID))
    conn.send_packet(SC_DOCKEDSHIPGONE, struct.pack("<i", SECOND_SHIP_ID))
    probe_step(conn, "sold", skipped)
    conn.expect_skipping(CS_LOGOUT, skipped)


# The scenarios that wait for the test's SIGUSR1.
SIGNALLED_SCENARIOS = ("new-player", "plasma-particles", "visages", "visages-drawn", "character-windows",
                       "blast-effects", "cloak")

SCENARIOS = {
    "ship-windows": scenario_ship_windows,
    "slave-orders": scenario_slave_orders,
    "chat": scenario_chat,
    "chat-client": scenario_chat_client,
    "login": scenario_login,
    "world": scenario_world,
    "camera": scenario_camera,
    "picking": scenario_picking,
    "station": scenario_station,
    "station-select": scenario_station_select,
    "player-base-building": scenario_player_base_building,
    "player-base-control": scenario_player_base_control,
    "visages": scenario_visages,
    "visage_kinds": scenario_visage_kinds,
    "visages-drawn": scenario_visages_drawn,
    "plasma-particles": scenario_plasma_particles,
    "blast-effects": scenario_blast_effects,
    "cloak": scenario_cloak,
    "prompts": scenario_prompts,
    "social": scenario_social,
    "squad-team": scenario_squad_team,
    "space-panel": scenario_space_panel,
    "quick-keys": scenario_quick_keys,
    "character-windows": scenario_character_windows,
    "mission-giver": scenario_mission_giver,
    "mods-store": scenario_mods_store,
    "targeting": scenario_targeting,
    "autopilot": scenario_autopilot,
    "galaxy-map": scenario_galaxy_map,
    "galaxy-map-avoid": scenario_galaxy_map_avoid,
    "ship-actions": scenario_ship_actions,
    "logon": scenario_logon,
    "characters": scenario_characters,
    "new-player": scenario_new_player,
    "refused-logon": scenario_refused_logon,
    "fragments": scenario_fragments,
    "close-mid-packet": scenario_close_mid_packet,
    "silent": scenario_silent,
    "ping-during-box": scenario_ping_during_box,
    "reconnect": scenario_reconnect,
    "update": scenario_update,
    "possessions": scenario_possessions,
    "possessions-items": scenario_possessions_items,
    "inventory": scenario_inventory,
    "inventory-sell": scenario_inventory_sell,
    "trade": scenario_trade,
    "options": scenario_options,
    "rebound-keys": scenario_rebound_keys,
    "tutorial": scenario_tutorial,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--login", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--characters", default="", help='the account\'s characters, e.g. "Alpha:11,Beta:12"')
    parser.add_argument("--create", default="", help="with no characters: the name the player creates")
    parser.add_argument("--email", default="", help="new-player: the e-mail the new account is made with")
    parser.add_argument("--choose", type=int, default=0, help="the character id the player selects")
    # Generous: a loaded machine can take most of a minute to set a client up before it connects.
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds before giving up")
    parser.add_argument("--port", type=int, default=0, help="the port to listen on (default: a free one)")
    parser.add_argument("--skill-stamp", type=int, default=None, help="the skill set stamp the client reports")
    parser.add_argument("--quiet-pings", type=int, default=0,
                        help="tutorial: answered pings before which the client must target nothing")
    parser.add_argument("--listen-on-signal", action="store_true",
                        help="hold the port, refusing connections, until SIGUSR1 comes")
    args = parser.parse_args()

    if args.listen_on_signal or args.scenario in SIGNALLED_SCENARIOS:
        # Taken by sigwait where the scenario waits for it.
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGUSR1])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    if args.listen_on_signal:
        # Bound but not listening: the port is this server's, and a connection to it is refused.
        say("port %d" % listener.getsockname()[1])
        signal.sigwait([signal.SIGUSR1])
    listener.listen(1)
    listener.settimeout(args.timeout)
    if not args.listen_on_signal:
        say("port %d" % listener.getsockname()[1])
    args.listener = listener
    try:
        sock, _ = listener.accept()
        sock.settimeout(args.timeout)
        with sock:
            SCENARIOS[args.scenario](Connection(sock), args)
    except (ScenarioFailed, OSError) as failure:
        print("FAIL: %s" % failure, file=sys.stderr, flush=True)
        return 1
    say("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
