#!/usr/bin/env python3
"""The damage campaign over the data folder campaign.sh makes.

Each copy of the folder gets one mutation in one file: bits flipped, a page
(InnoDB) or 4 KiB region (MyISAM) zeroed or overwritten with another, the
file cut short, a leaf's next-page link pointing back, a record's next-record
link pointing into itself, or an absurd length. On each copy the tool lists
the catalogue, gives every table's rows (rows --all --exact --format tsv) and
exports the database, each under a time limit and (but under AddressSanitizer)
a memory limit.

A command that ends by a signal, an abort or a sanitizer report is a crash;
one that runs past the limit a hang; an exit status other than 0 or 3 is a
wrong status. Rows lost while rows exits 0 are a silent loss. The recovery
share: of the rows of the damaged file's tables whose storage (InnoDB page,
MyISAM record bytes) the mutation did not touch, the part that comes out
exactly as from the undamaged copy.

Copies are numbered; copy K of seed S is damaged the same way on every run,
so a failed copy is replayed with --seed S --copy K.
"""

import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import time

PAGE = 16384
REGION = 4096
FIL_NULL = 0xFFFFFFFF
INDEX_PAGE = 17855
INFIMUM = 99
SUPREMUM = 112
DATABASE = "d"
TABLES = ["m_fixed", "m_dynamic", "i_file", "i_shared"]
# Where each table keeps its rows.
TABLE_FILE = {"m_fixed": "d/m_fixed.MYD", "m_dynamic": "d/m_dynamic.MYD",
              "i_file": "d/i_file.ibd", "i_shared": "ibdata1"}

# The damaged files: name, variant of the folder, file, the tables whose
# rows count for the share.
TARGETS = [
    ("myisam-fixed", "full", "d/m_fixed.MYD", ["m_fixed"]),
    ("myisam-dynamic", "full", "d/m_dynamic.MYD", ["m_dynamic"]),
    ("innodb-ibd", "full", "d/i_file.ibd", ["i_file"]),
    # The dictionary in ibdata1 describes both InnoDB tables.
    ("innodb-ibdata1", "full", "ibdata1", ["i_shared", "i_file"]),
    ("innodb-ibd-no-ibdata1", "no-ibdata1", "d/i_file.ibd", ["i_file"]),
]
MYISAM_KINDS = ["bitflip", "zero", "copy", "truncate", "length"]
INNODB_KINDS = ["bitflip", "zero", "copy", "truncate", "nextback", "reclink", "length"]


def u16(b, o):
    return struct.unpack_from(">H", b, o)[0]


def u32(b, o):
    return struct.unpack_from(">I", b, o)[0]


def u64(b, o):
    return struct.unpack_from(">Q", b, o)[0]


def _crc32c_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    return table


CRC32C = _crc32c_table()


def crc32c(data):
    c = 0xFFFFFFFF
    t = CRC32C
    for b in data:
        c = t[(c ^ b) & 0xFF] ^ (c >> 8)
    return c ^ 0xFFFFFFFF


def fix_checksum(data, page):
    """Stores the full_crc32 checksum of the page, so that a mutation of its
    structure is not given away by the checksum alone."""
    base = page * PAGE
    if base + PAGE > len(data):
        return
    crc = crc32c(bytes(data[base:base + PAGE - 4]))
    struct.pack_into(">I", data, base + PAGE - 4, crc)


class InnoFile:
    """The clustered index pages of the InnoDB tables in one file."""

    def __init__(self, data, index_ids):
        self.size = len(data)
        self.pages = self.size // PAGE
        self.leaves = {}   # table -> leaf pages in key order
        self.uppers = {}   # table -> pages above the leaves
        by_id = {v: k for k, v in index_ids.items()}
        first = {}
        nexts = {}
        for p in range(self.pages):
            o = p * PAGE
            if u16(data, o + 24) != INDEX_PAGE:
                continue
            table = by_id.get(u64(data, o + 66))
            if table is None:
                continue
            if u16(data, o + 64) != 0:
                self.uppers.setdefault(table, []).append(p)
                continue
            nexts[p] = u32(data, o + 12)
            if u32(data, o + 8) == FIL_NULL:
                first[table] = p
        for table, p in first.items():
            chain = []
            while p != FIL_NULL and p in nexts and len(chain) <= len(nexts):
                chain.append(p)
                p = nexts[p]
            self.leaves[table] = chain
        self.index_pages = sorted(p for t in list(self.leaves.values()) + list(self.uppers.values()) for p in t)


def user_records(data, page):
    """Origins of the user records of a compact index page, in list order."""
    o = page * PAGE
    out = []
    rec = INFIMUM
    for _ in range(PAGE // 5):
        rel = struct.unpack_from(">h", data, o + rec - 2)[0]
        rec = (rec + rel) % PAGE
        if rec == SUPREMUM or rec < SUPREMUM:
            break
        out.append(rec)
    return out


def myd_dynamic_blocks(data):
    """Byte ranges of the records of a .MYD of whole, unsplit records."""
    out = []
    pos = 0
    heads = {1: (3, 2, 0), 2: (4, 3, 0), 3: (4, 2, 1), 4: (5, 3, 1)}
    while pos < len(data):
        t = data[pos]
        if t not in heads:
            raise SystemExit(f"fixture: .MYD block of type {t} at {pos}: expected only whole records")
        head, width, unused = heads[t]
        length = int.from_bytes(data[pos + 1:pos + 1 + width], "big")
        if unused:
            length += data[pos + 1 + width]
        end = pos + head + length
        out.append((pos, end))
        pos = (end + 3) // 4 * 4
    return out


class Fixture:
    def __init__(self, args):
        self.args = args
        self.data = args.data
        self.index_ids = {}
        with open(args.index_ids) as f:
            for line in f:
                name, ident = line.split()
                self.index_ids[name] = int(ident)
        self.variants = {"full": self.data}
        no_ibdata = os.path.join(args.work, "no-ibdata1")
        shutil.copytree(self.data, no_ibdata, copy_function=os.link)
        os.unlink(os.path.join(no_ibdata, "ibdata1"))
        self.variants["no-ibdata1"] = no_ibdata
        self.files = {}
        for rel in set(t[2] for t in TARGETS):
            with open(os.path.join(self.data, rel), "rb") as f:
                self.files[rel] = f.read()
        self.inno = {rel: InnoFile(self.files[rel], self.index_ids)
                     for rel in ("d/i_file.ibd", "ibdata1")}
        # The rows of each table in each variant (tsv lines without the
        # header) and the exit status.
        self.baseline = {}
        for variant, folder in self.variants.items():
            for table in TABLES:
                r = run_rows(args, folder, table, os.path.join(args.work, "baseline.tsv"))
                if r.crashed or r.hung:
                    raise SystemExit(f"fixture: rows {table} ({variant}) crashed or hung: {r.detail}")
                self.baseline[(variant, table)] = (r.lines, r.status)
        for table in TABLES:
            lines, status = self.baseline[("full", table)]
            if status != 0 or len(lines) != 3000:
                raise SystemExit(f"fixture: rows {table}: exit {status}, {len(lines)} rows")
        lines, status = self.baseline[("no-ibdata1", "i_file")]
        if status not in (0, 3) or lines != self.baseline[("full", "i_file")][0]:
            raise SystemExit("fixture: i_file without ibdata1 does not give the rows it gives with it")
        # Where each row (by its place in the undamaged output) is stored.
        self.location = {}
        for table in ("m_fixed", "m_dynamic"):
            rows = self.baseline[("full", table)][0]
            ids = [int(line.split("\t", 1)[0]) for line in rows]
            if ids != list(range(1, len(rows) + 1)):
                raise SystemExit(f"fixture: {table} rows are not in insertion order")
        fixed = self.files["d/m_fixed.MYD"]
        self.reclength = len(fixed) // 3000
        if self.reclength * 3000 != len(fixed):
            raise SystemExit("fixture: m_fixed.MYD is not 3000 records of one length")
        self.location["m_fixed"] = [(i * self.reclength, (i + 1) * self.reclength) for i in range(3000)]
        # The length byte of name: after the null flags (1 byte), id (4) and
        # code (CHAR(12) in utf8mb4: 48).
        self.name_length_at = 1 + 4 + 48
        for i in (0, 1, 2):
            name = self.baseline[("full", "m_fixed")][0][i].split("\t")[2]
            if fixed[i * self.reclength + self.name_length_at] != len(name.encode()):
                raise SystemExit("fixture: m_fixed's name length byte is not where it was looked for")
        self.location["m_dynamic"] = myd_dynamic_blocks(self.files["d/m_dynamic.MYD"])
        if len(self.location["m_dynamic"]) != 3000:
            raise SystemExit("fixture: m_dynamic.MYD does not hold 3000 whole records")
        for table in ("i_file", "i_shared"):
            rel = TABLE_FILE[table]
            inno = self.inno[rel]
            data = self.files[rel]
            places = []
            for p in inno.leaves.get(table, []):
                n = u16(data, p * PAGE + 54)
                places.extend([(p * PAGE, (p + 1) * PAGE)] * n)
            if len(places) != 3000 or len(inno.uppers.get(table, [])) < 1:
                raise SystemExit(f"fixture: {table}: {len(places)} rows on the leaf pages")
            self.location[table] = places


class Result:
    def __init__(self):
        self.status = None
        self.crashed = False
        self.hung = False
        self.wrong_status = False
        self.peak_kb = 0
        self.seconds = 0.0
        self.detail = ""
        self.lines = []


def has_asan(cli):
    with open(cli, "rb") as f:
        return b"__asan_init" in f.read()


def run_command(args, argv, out_path):
    """Runs argv under GNU time (for the peak resident memory of the command
    itself) in a session of its own, killed whole at the time limit."""
    r = Result()
    err_path = out_path + ".err"
    time_path = out_path + ".time"
    timed = ["/usr/bin/time", "-f", "%M", "-o", time_path] + argv
    if not args.asan:
        # AddressSanitizer reserves far more address space than it uses.
        timed = ["sh", "-c", 'ulimit -v "$0" && exec "$@"', str(args.memory_limit * 1024)] + timed
    started = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        p = subprocess.Popen(timed, stdout=out, stderr=err, stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        p.wait(timeout=args.timeout)
    except subprocess.TimeoutExpired:
        r.hung = True
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
    r.seconds = time.monotonic() - started
    r.status = p.returncode
    with open(err_path, "rb") as f:
        err = f.read().decode("utf-8", "replace")
    signalled = ""
    try:
        with open(time_path) as f:
            for line in f.read().splitlines():
                if "terminated by signal" in line:
                    signalled = line
                elif line.strip().isdigit():
                    r.peak_kb = int(line)
    except FileNotFoundError:
        pass
    for path in (err_path, time_path):
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
    if r.hung:
        r.detail = f"killed after {args.timeout}s"
    elif signalled or r.status < 0 or "Sanitizer" in err or "runtime error:" in err:
        r.crashed = True
        r.detail = f"exit {r.status} {signalled}: {err[-3000:]}"
    elif r.status not in (0, 3):
        r.wrong_status = True
        r.detail = f"exit {r.status}: {err[-500:]}"
    return r


def run_rows(args, folder, table, out_path):
    r = run_command(args, [args.cli, "rows", folder, DATABASE, table, "--all", "--exact", "--format", "tsv"],
                    out_path)
    if not (r.crashed or r.hung):
        with open(out_path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        r.lines = text.split("\n")[1:]
        if r.lines and r.lines[-1] == "":
            r.lines.pop()
    return r


def mutate(fixture, rng, target):
    """Applies one mutation to a copy of the target's file; returns the new
    bytes, a description and the touched byte ranges [a, b)."""
    name, variant, rel, _ = target
    data = bytearray(fixture.files[rel])
    innodb = rel.endswith(".ibd") or rel == "ibdata1"
    kind = rng.choice(INNODB_KINDS if innodb else MYISAM_KINDS)
    size = len(data)
    touched = []

    if innodb:
        inno = fixture.inno[rel]
        tables = [t for t in ("i_file", "i_shared") if TABLE_FILE[t] == rel]
        leaves = [p for t in tables for p in inno.leaves[t]]
        index_pages = [p for t in tables for p in inno.leaves[t] + inno.uppers[t]]

        def some_page():
            # Mostly the table's own index pages, sometimes any page.
            return rng.choice(index_pages) if rng.random() < 0.8 else rng.randrange(inno.pages)

        def page_range(p):
            return (p * PAGE, (p + 1) * PAGE)

        if kind == "bitflip":
            p = some_page()
            n = rng.randint(1, 8)
            bits = sorted(rng.sample(range(PAGE * 8), n))
            for b in bits:
                data[p * PAGE + b // 8] ^= 1 << (b % 8)
            desc = f"{n} bits of page {p}"
            touched.append(page_range(p))
        elif kind == "zero":
            p = some_page()
            data[p * PAGE:(p + 1) * PAGE] = bytes(PAGE)
            desc = f"page {p} zeroed"
            touched.append(page_range(p))
        elif kind == "copy":
            dst = some_page()
            src = dst
            while src == dst:
                src = rng.choice(index_pages) if rng.random() < 0.5 else rng.randrange(inno.pages)
            data[dst * PAGE:(dst + 1) * PAGE] = fixture.files[rel][src * PAGE:(src + 1) * PAGE]
            desc = f"page {src} copied over page {dst}"
            touched.append(page_range(dst))
        elif kind == "truncate":
            low, high = min(index_pages) * PAGE, (max(index_pages) + 1) * PAGE
            cut = rng.randrange(low, high)
            if rng.random() < 0.5:
                cut -= cut % PAGE
            del data[cut:]
            desc = f"cut to {cut} bytes"
            touched.append((cut - cut % PAGE, 1 << 62))
        elif kind == "nextback":
            i = rng.randrange(1, len(leaves))
            p, back = leaves[i], leaves[rng.randrange(0, i + 1)]
            struct.pack_into(">I", data, p * PAGE + 12, back)
            fix_checksum(data, p)
            desc = f"next link of leaf {p} points back to {back}"
            touched.append(page_range(p))
        elif kind == "reclink":
            p = rng.choice(index_pages)
            recs = user_records(data, p)
            rec = rng.choice(recs)
            into = rec + rng.choice([0, -3, 2])
            struct.pack_into(">H", data, p * PAGE + rec - 2, (into - rec) & 0xFFFF)
            fix_checksum(data, p)
            desc = f"record {rec} of page {p} links to {into}"
            touched.append(page_range(p))
        else:  # length
            p = rng.choice(leaves)
            # A record whose name (first nullable column, first variable
            # length field) is not NULL: its length is the first of the
            # lengths before the null flags.
            recs = [r for r in user_records(data, p) if not data[p * PAGE + r - 6] & 1]
            rec = rng.choice(recs)
            at = p * PAGE + rec - 7
            # A two-byte length of 16383, or a one-byte length of 127 where
            # the value is shorter.
            if rng.random() < 0.5:
                data[at] = 0xBF
                data[at - 1] = 0xFF
                desc = f"name length of record {rec} on page {p} set to 16383"
            else:
                data[at] = 0x7F
                desc = f"name length of record {rec} on page {p} set to 127"
            fix_checksum(data, p)
            touched.append(page_range(p))
        return bytes(data), f"{name} {kind}: {desc}", kind, touched

    # MyISAM: regions of 4 KiB, touched bytes exactly.
    regions = (size + REGION - 1) // REGION
    if kind == "bitflip":
        r = rng.randrange(regions)
        span = min(REGION, size - r * REGION)
        n = rng.randint(1, 8)
        bits = sorted(rng.sample(range(span * 8), n))
        for b in bits:
            at = r * REGION + b // 8
            data[at] ^= 1 << (b % 8)
            touched.append((at, at + 1))
        desc = f"{n} bits of region {r}"
    elif kind == "zero":
        r = rng.randrange(regions)
        a, b = r * REGION, min(size, (r + 1) * REGION)
        data[a:b] = bytes(b - a)
        desc = f"region {r} zeroed"
        touched.append((a, b))
    elif kind == "copy":
        dst = rng.randrange(regions - 1)
        src = dst
        while src == dst:
            src = rng.randrange(regions - 1)
        data[dst * REGION:(dst + 1) * REGION] = fixture.files[rel][src * REGION:(src + 1) * REGION]
        desc = f"region {src} copied over region {dst}"
        touched.append((dst * REGION, (dst + 1) * REGION))
    elif kind == "truncate":
        cut = rng.randrange(0, size)
        del data[cut:]
        desc = f"cut to {cut} bytes"
        touched.append((cut, 1 << 62))
    else:  # length
        if rel.endswith("m_fixed.MYD"):
            # The length byte of a VARCHAR(40) (160 bytes at most) that is
            # not NULL: a length past the field.
            i = rng.choice([i for i in range(3000) if (i + 1) % 11])
            at = i * fixture.reclength + fixture.name_length_at
            data[at] = rng.randint(161, 255)
            desc = f"name length of record {i} set to {data[at]}"
            touched.append((at, at + 1))
        else:
            i = rng.randrange(3000)
            a, b = fixture.location["m_dynamic"][i]
            width = {1: 2, 2: 3, 3: 2, 4: 3}[data[a]]
            data[a + 1:a + 1 + width] = b"\xff" * width
            desc = f"block length of record {i} at {a} set to {(1 << (8 * width)) - 1}"
            touched.append((a, a + 1 + width))
    return bytes(data), f"{name} {kind}: {desc}", kind, touched


def intersects(place, touched):
    a, b = place
    return any(a < tb and ta < b for ta, tb in touched)


class CopyOutcome:
    def __init__(self, number):
        self.number = number
        self.target = None
        self.kind = None
        self.desc = ""
        self.expected = 0
        self.recovered = 0
        self.problems = []   # crashes, hangs, wrong statuses, silent losses
        self.crashes = 0
        self.hangs = 0
        self.wrong = 0
        self.silent_loss = False
        self.undetected_loss = False
        self.undetected_change = False
        self.collateral = 0
        self.peak_kb = collections.Counter()
        self.seconds = 0.0


def run_copy(fixture, number):
    args = fixture.args
    rng = random.Random(f"{args.seed}:{number}")
    target = TARGETS[rng.randrange(len(TARGETS))]
    name, variant, rel, subjects = target
    out = CopyOutcome(number)
    data, desc, kind, touched = mutate(fixture, rng, target)
    out.target, out.kind, out.desc = name, kind, desc
    folder = os.path.join(args.work, f"copy-{number}")
    shutil.copytree(fixture.variants[variant], folder, copy_function=os.link)
    os.unlink(os.path.join(folder, rel))
    with open(os.path.join(folder, rel), "wb") as f:
        f.write(data)
    started = time.monotonic()

    def note(what, r):
        out.peak_kb[what] = max(out.peak_kb[what], r.peak_kb)
        if r.crashed:
            out.crashes += 1
            out.problems.append(f"{what} crashed: {r.detail}")
        elif r.hung:
            out.hangs += 1
            out.problems.append(f"{what} hung: {r.detail}")
        elif r.wrong_status:
            out.wrong += 1
            out.problems.append(f"{what}: {r.detail}")

    note("catalogue", run_command(args, [args.cli, "catalogue", folder], folder + ".catalogue"))
    for table in TABLES:
        r = run_rows(args, folder, table, folder + f".{table}.tsv")
        note("rows", r)
        if r.crashed or r.hung:
            continue
        base_lines, _ = fixture.baseline[(variant, table)]
        got = set(r.lines)
        missing = [i for i, line in enumerate(base_lines) if line not in got]
        places = fixture.location[table]
        in_file = TABLE_FILE[table] == rel
        untouched = [not (in_file and intersects(places[i], touched)) for i in range(len(base_lines))]
        if missing and r.status == 0:
            got_keys = set(line.split("\t", 1)[0] for line in r.lines)
            gone = [i for i in missing if base_lines[i].split("\t", 1)[0] not in got_keys]
            if any(untouched[i] for i in missing):
                out.silent_loss = True
                first = next(i for i in missing if untouched[i])
                out.problems.append(f"rows {table}: {sum(untouched[i] for i in missing)} rows of untouched "
                                    f"storage missing with exit 0 (first: {base_lines[first][:80]})")
            elif gone:
                # Rows whose storage was damaged, gone without a word: only
                # checksums or the index file's count of rows could tell.
                out.undetected_loss = True
            else:
                out.undetected_change = True
        if table in subjects:
            if variant == "full" or table != "i_shared":
                for i, line in enumerate(base_lines):
                    if not untouched[i]:
                        continue
                    out.expected += 1
                    if line in got:
                        out.recovered += 1
        elif missing:
            out.collateral += len(missing)
            out.problems.append(f"rows {table}: {len(missing)} rows of a table in another file lost")
    export = folder + ".export"
    note("export", run_command(args, [args.cli, "export", folder, "--script", export, DATABASE],
                               folder + ".export.out"))
    out.seconds = time.monotonic() - started
    failed = out.crashes or out.hangs or out.wrong or out.silent_loss or out.collateral or \
        out.recovered < out.expected
    if failed and args.keep:
        shutil.move(folder, os.path.join(args.keep, f"copy-{number}"))
    else:
        shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(export, ignore_errors=True)
    for suffix in [".catalogue", ".export.out"] + [f".{t}.tsv" for t in TABLES]:
        try:
            os.unlink(folder + suffix)
        except FileNotFoundError:
            pass
    return out


def share(recovered, expected):
    return 100.0 * recovered / expected if expected else 100.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", required=True)
    ap.add_argument("--data", required=True, help="the undamaged data folder")
    ap.add_argument("--index-ids", required=True, help="lines: table, clustered index id")
    ap.add_argument("--work", required=True, help="a folder for the copies")
    ap.add_argument("--copies", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--copy", type=int, help="run only this copy (replay)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--timeout", type=float, default=60, help="seconds per command")
    ap.add_argument("--memory-limit", type=int, default=1024,
                    help="MiB of address space per command (not under AddressSanitizer)")
    ap.add_argument("--min-share", type=float, default=99.0, help="percent")
    ap.add_argument("--show", type=int, default=20, help="copies that lost most untouched rows listed")
    ap.add_argument("--keep", help="move the copies that failed into this folder")
    args = ap.parse_args()
    args.cli = os.path.abspath(args.cli)
    args.asan = has_asan(args.cli)
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)

    started = time.monotonic()
    fixture = Fixture(args)
    numbers = [args.copy] if args.copy is not None else list(range(args.copies))
    outcomes = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for outcome in pool.map(lambda n: run_copy(fixture, n), numbers):
            outcomes.append(outcome)
            if outcome.problems:
                print(f"copy {outcome.number} ({outcome.desc}); replay: --seed {args.seed} --copy {outcome.number}")
                for p in outcome.problems:
                    print(f"  {p}")
    wall = time.monotonic() - started

    by = collections.defaultdict(lambda: [0, 0, 0])
    for o in outcomes:
        for key in ((o.target, o.kind), (o.target, "all"), ("all", o.kind), ("all", "all")):
            by[key][0] += 1
            by[key][1] += o.expected
            by[key][2] += o.recovered
    print(f"campaign: seed {args.seed}, {len(outcomes)} copies, {wall:.0f}s"
          f"{' (AddressSanitizer: no memory limit)' if args.asan else f', memory limit {args.memory_limit} MiB'}")
    print(f"{'file':24} {'mutation':10} {'copies':>6} {'rows kept':>10} {'recovered':>10} {'share':>8}")
    targets = [t[0] for t in TARGETS] + ["all"]
    kinds = INNODB_KINDS + ["all"]
    for t in targets:
        for k in kinds:
            if (t, k) in by:
                c, e, r = by[(t, k)]
                print(f"{t:24} {k:10} {c:6} {e:10} {r:10} {share(r, e):7.2f}%")
    crashes = sum(o.crashes for o in outcomes)
    hangs = sum(o.hangs for o in outcomes)
    wrong = sum(o.wrong for o in outcomes)
    silent = sum(o.silent_loss for o in outcomes)
    undetected = collections.Counter(f"{o.target} {o.kind}" for o in outcomes if o.undetected_loss)
    changed = collections.Counter(f"{o.target} {o.kind}" for o in outcomes if o.undetected_change)
    short = [o for o in outcomes if o.recovered < o.expected]
    collateral = sum(o.collateral for o in outcomes)
    peak = collections.Counter()
    for o in outcomes:
        for what, kb in o.peak_kb.items():
            peak[what] = max(peak[what], kb)
    slowest = max((o.seconds for o in outcomes), default=0)
    total = share(by[("all", "all")][2], by[("all", "all")][1])
    print(f"crashes {crashes}, hangs {hangs}, wrong exit statuses {wrong}, copies with rows of untouched "
          f"storage lost and exit 0 {silent}, rows of tables in other files lost {collateral}")
    print(f"copies with rows of damaged storage lost and exit 0: {sum(undetected.values())} "
          f"({', '.join(f'{k} {n}' for k, n in sorted(undetected.items()))})")
    print(f"copies with rows of damaged storage changed and exit 0: {sum(changed.values())} "
          f"({', '.join(f'{k} {n}' for k, n in sorted(changed.items()))})")
    if short:
        print(f"copies that lost rows of untouched storage: {len(short)}")
        for o in sorted(short, key=lambda o: o.recovered - o.expected)[:args.show]:
            print(f"  copy {o.number}: {o.expected - o.recovered} of {o.expected} ({o.desc})")
    print("peak memory: " + ", ".join(f"{w} {kb / 1024:.1f} MiB" for w, kb in sorted(peak.items()))
          + f"; slowest copy {slowest:.1f}s")
    print(f"recovery share {total:.2f}% (at least {args.min_share}% wanted)")
    ok = not (crashes or hangs or wrong or silent or collateral) and total >= args.min_share
    print("campaign: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
