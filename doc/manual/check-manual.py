#!/usr/bin/env python3
"""Checks of the built manual against the program and against itself.

    check-manual.py messages --help-dir build/bin/help --sources .
    check-manual.py xrefs    --help-dir build/bin/help --pdf "build/bin/Tremx v3 Manual.pdf"
    check-manual.py paths    --help-dir build/bin/help --pdf "build/bin/Tremx v3 Manual.pdf"
    check-manual.py pages    --help-dir build/bin/help --pdf "build/bin/Tremx v3 Manual.pdf"
    check-manual.py signs    --src doc/manual --examples examples --tremrun build/bin/tremrun
    check-manual.py offsets  --src doc/manual --tremrun build/bin/tremrun
    check-manual.py weakzones --src doc/manual --tremrun build/bin/tremrun
    check-manual.py pilecoords --src doc/manual --tremrun build/bin/tremrun
    check-manual.py batter   --src doc/manual --tremrun build/bin/tremrun
    check-manual.py plotrecords --src doc/manual --tremrun build/bin/tremrun
    check-manual.py stratumradius --src doc/manual --tremrun build/bin/tremrun

messages  every message the messages chapter quotes, as the help page prints it, with its
          placeholders filled with a sample, is found in the sources of the program or the engine;
          a placeholder is never glued to the words around it
xrefs     a cross-reference is followed by a blank or a punctuation mark, in the help pages and in
          the PDF's text ("(page 85)shows" is a fault); the round brackets of every paragraph,
          list item, cell and caption of the help pages pair up (the PDF adds " (page N)" to
          each reference, so "(page 50))" without an opening bracket is a fault), and a page
          number does not double a closing bracket ("(see the dialog (page 50))")
pages     the printed pages: no section heading is the last line of a page, no page holds a
          figure alone, no quotation of several words in the running text is split between two
          pages, and every equation (and every term of an equation that is set in terms) stands
          on one line
paths     no temporary folder and no folder of the machine that built the manual appears in the
          help pages or in the PDF's text
signs     the sign-convention example of the loads chapter: its load block, run by the real
          engine, gives the data echo the chapter shows
offsets   every sentence that says what the base offsets xc, yc (Xc, Yc) are says it the way the
          engine computes (a vertical force through the centre of the base tilts no footing: two
          runs tell where the engine puts the base), and the foundations, deck and methods
          chapters say it
weakzones the weak-zone ratio above which the chapters say there is no weak zone is one value, and
          the engine's: a ratio half-way from it to 1 runs as 1, a ratio as far below it does not;
          and the deck chapter's table of the rows where that rule applies is the engine's (a ratio
          of 1 with a thickness runs as the thickness 0 there, and does not elsewhere)
pilecoords every sentence that says where the pile heads are measured from says it the way the
          engine computes (a vertical force at the head of a single pile settles it without
          tilting it), the foundations and loads chapters say it, and they, the deck and the
          methods chapters say that Xc, Yc of a pile foundation place only the cap's side layers
          (other Xc, Yc change no result without side layers, and change them with side layers)
batter    which way the chapters say a positive batter angle tips a pile, against the interaction
          geometry of a vertical and a battered pile run with the angle of either sign
plotrecords the deck chapter's table of the columns of the plot-data records reads a real run's
          plot data field by field, blanks where it puts none, with the values of the report's
          first table and of its response table; no sentence says that the plot data as a whole
          include the side layers
stratumradius the radius R the chapters give a rectangle on a stratum: an embedment just below
          1.5 R runs and one just above is refused; R on a half-space from the factor of the
          second table; no sentence gives the mean of the two sides as R of every rectangle

Each prints what is wrong and exits 1, or exits 0.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from lxml import html as lhtml

SOURCE_DIRS = ("engine", "app", "views", "plots", "dataentry", "scripts")  # scripts: tremrun
SAMPLE = "3"  # what a placeholder stands for


def source_literals(top):
    """The string literals of the C++ sources, unescaped."""
    out = []
    lit = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for d in SOURCE_DIRS:
        for root, _, files in os.walk(os.path.join(top, d)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                        for m in lit.finditer(fh.read()):
                            out.append(re.sub(r"\\(.)", r"\1", m.group(1)))
    return out


NUMBER = re.compile(r"\s*[-+]?\d+(\.\d+)?(E[-+]?\d+)?\s*")


def found(fragment, literals, whole=frozenset()):
    """Whether a literal text is in the sources: in one literal, or, as the engine builds its
    lines from pieces, made of literals and printed numbers one after the other. A piece of
    fewer than six characters is a number, a literal of its own (`whole`, the literals without
    their blanks) or blanks and punctuation: single letters from anywhere in the sources would
    make up any text."""
    big = literals
    if fragment in big:
        return True
    n = len(fragment)
    reached = [False] * (n + 1)
    reached[0] = True
    for i in range(n):
        if not reached[i]:
            continue
        m = NUMBER.match(fragment, i)
        if m and m.end() > i:
            reached[m.end()] = True
        j = i
        while j < n and fragment[i:j + 1] in big:
            j += 1
        for k in range(i + 1, j + 1):
            piece = fragment[i:k].strip()
            if len(piece) >= 6 or not piece.strip(" *().,:;-/='\"") or piece in whole:
                reached[k] = True
    return reached[n]


def messages(args):
    page = os.path.join(args.help_dir, "07-messages.html")
    root = lhtml.parse(page).getroot()
    # A format's directives (%d, %s, %1) print a value: the sample stands for them.
    texts = [re.sub(r"%(\d+|[-+ #0]*\d*(\.\d+)?[dfegsu])", SAMPLE, t) for t in source_literals(args.sources)]
    literals = "\x00".join(texts)
    whole = frozenset(t.strip() for t in texts)
    problems = []
    groups = []  # the pieces (is placeholder, text) of each quotation

    def quotations(element):
        """The quotations in an element: code spans, with the italic placeholders that stand
        right beside them (no text between) taken into the same quotation."""
        out, current = [], None
        for child in element:
            if child.tag in ("code", "em"):
                if current is None:
                    current = []
                if child.tag == "em":
                    current.append((True, child.text_content()))
                else:
                    if child.text:
                        current.append((False, child.text))
                    for inner in child:
                        current.append((inner.tag == "var", inner.text_content()))
                        if inner.tail:
                            current.append((False, inner.tail))
                if child.tail:
                    out.append(current)
                    current = None
            elif current is not None:
                out.append(current)
                current = None
        if current is not None:
            out.append(current)
        return [q for q in out if any(not ph for ph, _ in q)]

    for table in root.iter("table"):
        head = table.find(".//th")
        if head is None or head.text_content().strip() != "Message":
            continue
        for row in table.iter("tr"):
            cells = row.findall("td")
            if cells:
                groups += quotations(cells[0])
    # Quotations with placeholders elsewhere in the chapter too.
    for element in root.iter("p", "td", "li"):
        groups += [q for q in quotations(element) if any(ph for ph, _ in q) and q not in groups]
    checked = 0
    for pieces in groups:
        printed = "".join(SAMPLE if ph else t for ph, t in pieces)
        shown = "".join(f"<{t}>" if ph else t for ph, t in pieces)
        checked += 1
        for k, (ph, _) in enumerate(pieces):
            if not ph:
                continue
            before = pieces[k - 1][1] if k > 0 else ""
            after = pieces[k + 1][1] if k + 1 < len(pieces) else ""
            if (before and before[-1].isalnum()) or (after and after[0].isalnum()):
                # The engine prints this one glued to its words.
                if not ("UNRECOGNIZED PLANE" in before and after.startswith("FOR")):
                    problems.append(f"{shown!r}: a placeholder is glued to the words beside it")
        for ph, t in pieces:
            if not ph and t.strip() and not found(t.strip(), literals, whole):
                problems.append(f"{shown!r}: {t.strip()!r} is in no source of the program or the engine")
                break
    if checked < 100:
        problems.append(f"only {checked} messages read from {page}: is it the messages chapter?")
    return problems


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout


def help_texts(help_dir):
    out = {}
    for name in sorted(os.listdir(help_dir)):
        if name.endswith(".html"):
            out[name] = lhtml.parse(os.path.join(help_dir, name)).getroot().text_content()
    return out


def xrefs(args):
    problems = []
    after = re.compile(r"\(page \d+\)(?=[^\s.,;:!?)\]'\"’])")
    doubled = re.compile(r"\(page \d+\)\)")
    for line in pdf_text(args.pdf).split("\n"):
        for m in after.finditer(line):
            problems.append(f"PDF: no blank after a cross-reference: {line.strip()!r}")
        if doubled.search(line):
            problems.append(f"PDF: a cross-reference's page doubles a closing bracket: {line.strip()!r}")
    for name in sorted(os.listdir(args.help_dir)):
        if not name.endswith(".html"):
            continue
        root = lhtml.parse(os.path.join(args.help_dir, name)).getroot()
        for a in root.iter("a"):
            if a.get("class") != "xref":
                continue
            tail = a.tail or ""
            if tail and not re.match(r"[\s.,;:!?)\]'\"’]", tail):
                problems.append(f"{name}: no blank after the cross-reference {a.text_content()!r}{tail[:20]!r}")
        for block in root.iter("p", "li", "td", "th", "dd", "dt", "figcaption"):
            if block.getparent() is not None and block.getparent().tag == "li" and block.tag == "p":
                continue  # read with its list item
            text = prose(block)
            depth = 0
            for c in text:
                depth += {"(": 1, ")": -1}.get(c, 0)
                if depth < 0:
                    break
            if depth != 0:
                problems.append(f"{name}: the round brackets do not pair up in {' '.join(text.split())[:160]!r}")
    return problems


def prose(element):
    """The text of a block without its code, quoted messages and nested lists."""
    parts = [element.text or ""]
    for child in element:
        if child.tag not in ("code", "pre", "ul", "ol", "kbd") and not callable(child.tag):
            parts.append(prose(child))
        parts.append(child.tail or "")
    return "".join(parts)


def pdf_pages(pdf):
    return subprocess.run(["pdftotext", pdf, "-"], check=True, capture_output=True, text=True).stdout.split("\f")


def pages(args):
    problems = []
    headings, equations, chapters, quoted = [], [], set(), set()
    for name in sorted(os.listdir(args.help_dir)):
        if not name.endswith(".html"):
            continue
        root = lhtml.parse(os.path.join(args.help_dir, name)).getroot()
        for h in root.iter("h1", "h2", "h3", "h4"):
            number = h.find("span")
            if number is not None and number.get("class") == "secno":
                title = " ".join(h.text_content().split())
                if h.tag == "h1":
                    chapters.add(title)
                else:
                    headings.append(title)
        # The quotations in running text (a message, a keyword line): a code span of several words.
        for code in root.iter("code"):
            if not any(a.tag == "pre" for a in code.iterancestors()):
                text = " ".join(code.text_content().split())
                if " " in text:
                    quoted.add(text)
        for div in root.iter("div"):
            if "eq" not in (div.get("class") or "").split():
                continue
            terms = [t for t in div.iter("span") if t.get("class") == "term"] or [div]
            for t in terms:
                equations.append(" ".join(t.text_content().replace("\u00a0", " ").split()))
    if len(headings) < 50 or len(equations) < 10:
        return [f"only {len(headings)} headings and {len(equations)} equations read from {args.help_dir}"]
    printed = pdf_pages(args.pdf)
    bodies = []
    for n, page in enumerate(printed, 1):
        lines = [" ".join(line.split()) for line in page.split("\n") if line.strip()]
        # The page number at the foot and the chapter's name at the head are the page's frame.
        body = [line for line in lines if line != str(n)]
        if body and body[0] in chapters:
            body = body[1:]
        bodies.append(body)
        if body and body[-1] in headings:
            problems.append(f"page {n}: the heading {body[-1]!r} is the last line of the page")
        # A page that holds one figure and nothing else stands mostly blank, away from its text (no
        # figure is printed higher than half a page).
        if len(body) == 1 and re.match(r"Figure \d+: ", body[0]):
            problems.append(f"page {n}: the figure {body[0]!r} stands alone on the page")
    # A quotation is not split between two pages: the last line of a page ends with its first
    # words and the next page goes on with the rest.
    for n in range(len(bodies) - 1):
        if not bodies[n] or not bodies[n + 1]:
            continue
        last, first = bodies[n][-1], bodies[n + 1][0]
        for text in quoted:
            words = text.split(" ")
            for k in range(1, len(words)):
                head, tail = " ".join(words[:k]), " ".join(words[k:])
                if last.endswith(head) and (first.startswith(tail) or tail.startswith(first)):
                    problems.append(f"pages {n + 1}-{n + 2}: the quotation {text!r} is split between them")
                    break
    # An equation (or a term) on one line: its text, without the blanks that sub- and superscripts
    # bring, is found within one line of the printed text.
    flat = {re.sub(r"\s+", "", line) for page in printed for line in page.split("\n")}
    joined = "\n".join(flat)
    for eq in equations:
        if re.sub(r"\s+", "", eq) not in joined:
            problems.append(f"the equation {eq[:100]!r} is not on one line of the PDF")
    return problems


def paths(args):
    problems = []
    # A temporary folder, the folder of the sources or of the build, a home folder of a user of
    # this machine: none belongs in the manual (the manual's own example path /home/user is one).
    bad = [re.compile(r"/tmp/[\w.-]"), re.compile(r"/var/tmp/")]
    for folder in {os.path.abspath(args.sources), os.path.abspath(os.path.join(args.help_dir, "..", "..")),
                   os.path.expanduser("~")}:
        if folder not in ("/", "/home/user") and len(folder) > 1:
            bad.append(re.compile(re.escape(folder) + r"(?=/|\b)"))
    texts = help_texts(args.help_dir)
    texts["PDF"] = pdf_text(args.pdf)
    for name, text in texts.items():
        for line in text.split("\n"):
            for b in bad:
                if b.search(line):
                    problems.append(f"{name}: a path of this machine or a temporary one: {line.strip()!r}")
                    break
    return problems


def block_after(text, mark):
    m = re.search(r"<!-- check: " + re.escape(mark) + r" -->\s*```text\n(.*?)\n```", text, re.S)
    return m.group(1).split("\n") if m else None


def signs(args):
    with open(os.path.join(args.src, "03-loads.md"), encoding="utf-8") as f:
        chapter = f.read()
    deck, echo = block_after(chapter, "sign-deck"), block_after(chapter, "sign-echo")
    if deck is None or echo is None:
        return ["03-loads.md: no sign-convention example (the blocks after <!-- check: sign-deck --> and "
                "<!-- check: sign-echo -->)"]
    with open(os.path.join(args.examples, "halfspace-harmonic.tmx"), encoding="latin-1") as f:
        project = f.read()
    # The example's own load block, up to RUN, is replaced by the chapter's.
    start, end = project.index("LOAD"), project.index("RUN")
    project = project[:start] + "\n".join(deck) + "\n" + project[end:]
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "signs.tmx")
        with open(path, "w", encoding="latin-1") as f:
            f.write(project)
        with open(os.path.join(work, "signs.tmm"), "w") as f:
            f.write("0\n")
        run = subprocess.run([args.tremrun, path], capture_output=True, text=True)
        if run.returncode != 0:
            return [f"tremrun ended with {run.returncode} on the example: {run.stdout}{run.stderr}"]
        with open(os.path.join(work, "signs.tmo"), encoding="latin-1") as f:
            report = [line.rstrip() for line in f.read().split("\n")]
    want = [line.rstrip() for line in echo]
    for i in range(len(report) - len(want) + 1):
        if report[i:i + len(want)] == want:
            return []
    shown = [line for line in report if re.match(r" (FORCE|MOMENT) ", line)]
    return ["the report's echo of the sign-convention example is not what 03-loads.md shows:\n"
            + "\n".join(shown) + "\nthe chapter shows:\n" + "\n".join(want)]



def chapter_sentences(src):
    """The prose of the chapters as (chapter file, raw sentence, plain sentence): code blocks and
    code spans left out; in the plain text the marks ({field:...} and the like, which quote the
    program) are left out too, links are their text and x<sub>c</sub> is xc. A table row is one
    sentence."""
    out = []
    for name in sorted(os.listdir(src)):
        if not re.match(r"\d\d-.*\.md$", name):
            continue
        with open(os.path.join(src, name), encoding="utf-8") as f:
            text = re.sub(r"^```.*?^```", "", f.read(), flags=re.S | re.M)
        blocks = []
        for block in re.split(r"\n\s*\n", text):
            rows = [line for line in block.split("\n") if line.lstrip().startswith("|")]
            blocks += rows if rows else [block]
        for block in blocks:
            raw = re.sub(r"`[^`]*`", "", block)
            raw = re.sub(r"<sub>(\w+)</sub>", r"\1", raw).replace("C.G.", "CG")
            joined = " ".join(raw.split())
            for sentence in [joined] if joined.startswith("|") else re.split(r"(?<=\.)\s+", joined):
                plain = re.sub(r"\{(menu|win|field|kw|num):[^{}]*\}", "", sentence)
                plain = re.sub(r"\[([^]]*)\]\([^)]*\)", r"\1", plain)
                plain = re.sub(r"<[^>]+>", "", plain)
                out.append((name, sentence, plain))
    return out


def report_rows(report, heading):
    """The numbers of the rows of the report's table under `heading`, one list a row."""
    rows, on = [], False
    number = re.compile(r"-?\d+\.\d+(?:E[-+]\d+)?")
    for line in report:
        if heading in line:
            on = True
        elif on and re.match(r"\s+\d+\.\d+\s", line):
            rows.append([float(v) for v in number.findall(line)])
    return rows


def results(report):
    """The stiffness and damping tables and the response of a report, without the banner's date
    and time."""
    start = next((i for i, line in enumerate(report) if "FREQUENCY  -" in line), len(report))
    return [line for line in report[start:] if "RUN DATE" not in line and "TIME     -" not in line]


def harmonic_load(omega, forces):
    """The load block of a deck: a harmonic load at the one frequency `omega` (rad/s), the forces
    (a text of three values) and no moments, at the centre of gravity; RUN after it."""
    return f"LOAD\nHARMONIC\nCONSTANTS\nNONQUADRATIC\n{omega} {omega} 1\n{forces}\n0 0 0\n0 0 0 0\nRUN\n"


def chapter_table(src, chapter, caption):
    """The rows (lists of cells, marks and links left as written) of the table of `chapter` whose
    caption line ("Table: ...") matches `caption`, or None."""
    with open(os.path.join(src, chapter), encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        if line.startswith("Table:") and re.search(caption, line):
            rows = []
            for row in lines[i + 1:]:
                if not row.strip():
                    if rows:
                        break
                    continue
                if not row.lstrip().startswith("|"):
                    break
                rows.append([c.strip() for c in row.strip().strip("|").split("|")])
            return rows[2:]  # without the heading and its rule
    return None


def run_status(tremrun, deck, work, name):
    """Runs `deck` in `work` as NAME.tmx with an empty mass file: tremrun's status, the lines of the
    report and of the plot data (none for a file not written) and what tremrun printed."""
    path = os.path.join(work, name + ".tmx")
    with open(path, "w", encoding="latin-1") as f:
        f.write(deck)
    with open(os.path.join(work, name + ".tmm"), "w") as f:
        f.write("0\n")
    run = subprocess.run([tremrun, path], capture_output=True, text=True)
    out = []
    for ext in (".tmo", ".tmq"):
        try:
            with open(os.path.join(work, name + ext), encoding="latin-1") as f:
                out.append([line.rstrip() for line in f.read().rstrip("\n").split("\n")])
        except OSError:
            out.append([])
    return run.returncode, out[0], out[1], run.stdout + run.stderr


def run_deck(tremrun, deck, work, name):
    """Runs `deck` in `work` as NAME.tmx with an empty mass file: the report's lines, or the
    reason why there are none."""
    status, report, _, said = run_status(tremrun, deck, work, name)
    if status != 0:
        return None, f"tremrun ended with {status} on {name}: {said}"
    return report, ""


def untilted_reading(tremrun, decks, what):
    """Runs the deck of each reading (reading -> deck with a vertical force where that reading puts
    `what`) at a frequency far below the resonances: the reading under whose force the foundation
    does not tilt (its rocking below a thousandth of the other's) is the engine's. Returns that
    reading (None when the runs do not tell), the rocking of each run and what went wrong."""
    rocking = {}
    with tempfile.TemporaryDirectory() as work:
        for reading, deck in decks.items():
            report, why = run_deck(tremrun, deck, work, "reading-" + reading)
            if report is None:
                return None, rocking, why
            rows = report_rows(report, "FOOTING RESPONSE AMPLITUDES")
            if len(rows) != 1 or len(rows[0]) != 8:
                return None, rocking, f"the run with {what} where the reading {reading!r} puts it gave no amplitude row"
            rocking[reading] = max(abs(rows[0][5]), abs(rows[0][6]))  # EPOX, EPOY
    first, second = rocking
    for a, b in ((first, second), (second, first)):
        if rocking[a] < 1e-3 * rocking[b]:
            return a, rocking, ""
    return None, rocking, f"the runs do not tell where the engine puts {what}: rocking {rocking}"


def sentence_readings(src, mention, readings, engine, strip=None):
    """The sentences of the chapters that `mention` matches and that say one of the `readings`
    (reading -> patterns), `strip` taken out of them first: the ones that say another reading than
    the engine's, as (chapter, reading, sentence), and the chapters that say the engine's."""
    wrong, right = [], set()
    for name, raw, plain in chapter_sentences(src):
        if not mention.search(raw):
            continue
        said = re.sub(strip, "", plain) if strip else plain
        found = {r for r, patterns in readings.items() if any(re.search(p, said) for p in patterns)}
        wrong += [(name, reading, plain) for reading in sorted(found - {engine})]
        if engine in found:
            right.add(name)
    return wrong, right


# A footing whose base does not lie under its centre of gravity (Xc, Yc = 1.5, -0.5), under a
# vertical force at a load point (x, y) measured from the centre of gravity, at a frequency far
# below its resonances and without material damping (which the damping factor would spread).
OFFSET_DECK = """TITLE=BASE OFFSET
GRAVITY=9.8
FOUNDATION=HALF-SPACE
RECTANGULAR=6,4
MASS
200 600 1100 1500 0 0 0
CONSTANTS
{xc} {yc} 1
SOIL
CONSTANTS=0
BELOW=250 19 0.33 0
LOAD
HARMONIC
CONSTANTS
NONQUADRATIC
0.0628 0.0628 1
0 0 100
0 0 0
{x} {y} 0 0
RUN
"""

# What a sentence that names xc, yc says they are: the centre of the base seen from the centre
# of gravity ("base"), or the centre of gravity seen from the base ("gravity").
OFFSET_READINGS = {
    "base": [r"\b(centre|center) of the (cap base|base|shaft head)\b.*?\bfrom (the|its) (centre of gravity|CG)\b",
             r"\bbase lies\b.*?\bfrom (the|its) (centre of gravity|CG)\b"],
    "gravity": [r"\bposition of the (centre of gravity|CG)\b",
                r"\b(centre of gravity|CG) \(xc\b",
                r"\b(centre of gravity|CG)\b[^;]*?\b(measured )?from the (centre of the )?(cap base|base|shaft head)\b",
                r"\bfrom the (centre|center) of the (foundation )?base to the (centre|center) of gravity\b"],
}
OFFSET_CHAPTERS = ("02-foundations.md", "05-files-and-deck.md", "06-methods.md")


def offsets(args):
    """Every sentence of the manual that says what xc, yc (Xc, Yc) are says it the way the engine
    computes: a vertical force acting through the centre of the base tilts no footing, so the run
    tells where the engine puts the base; and the chapters that define them say it."""
    xc, yc = 1.5, -0.5
    # Where the base lies on each reading: a vertical force there does not tilt the footing.
    engine, rocking, why = untilted_reading(
        args.tremrun, {reading: OFFSET_DECK.format(xc=xc, yc=yc, x=sign * xc, y=sign * yc)
                       for reading, sign in (("base", 1), ("gravity", -1))}, "the base")
    if engine is None:
        return [why]
    says = {"base": "the centre of the base measured from the centre of gravity",
            "gravity": "the centre of gravity measured from the base"}
    wrong, right = sentence_readings(args.src, re.compile(r"\b(xc|yc|Xc|Yc)\b"), OFFSET_READINGS, engine)
    problems = [f"{name}: xc, yc read as {says[reading]}, the engine takes {says[engine]} "
                f"(a vertical force at (xc, yc) rocks the footing by {rocking['base']:.3g} rad, at "
                f"(-xc, -yc) by {rocking['gravity']:.3g} rad): {plain!r}" for name, reading, plain in wrong]
    for name in OFFSET_CHAPTERS:
        if name not in right:
            problems.append(f"{name}: no sentence says that xc, yc are {says[engine]}")
    return problems


# A footing embedded in one side layer with a weak zone whose shear modulus ratio is {r}.
WEAK_DECK = """TITLE=WEAK ZONE THRESHOLD
MATRIX
GRAVITY=9.8
FOUNDATION=HALF-SPACE
RECTANGULAR=8,5
MASS
480 2100 3600 4900 0 0 0
CONSTANTS
0 0 1.2
SOIL
WEAK
CONSTANTS=1
1 1.5 160 18 0.3 0.05 {r} 0.3 0.1 0.1
BELOW=260 20 0.3 0.04
LOAD
HARMONIC
CONSTANTS
NONQUADRATIC
62.8 62.8 1
10 0 10
0 0 0
0 0 0 0
RUN
"""


# The rows of weak values, each in a deck of its own: {w} the four weak values of the rows.
WEAK_ROW_DECKS = {
    "layered": ("PILE", "CIRCULAR=1", "LAYERS=2\nFIXED=1\n1 0 0", "0 0 0.5 12 24\n100 0.2 0.02 1.1 3E7",
                "1 6 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n2 6 0.3 0.3 0.2827 0.006362 0.006362 0.012723",
                "CONSTANTS\n1 120 17 0.4 0.05 {w}\n2 150 18 0.4 0.05 {w}\nBELOW=300 20 0.35 0.04"),
    "parabolic": ("PILE", "CIRCULAR=1", "PARABOLIC\nFIXED=1\n1 0 0", "0 0 0.5 12 24\n100 0.2 0.02 1.1 3E7",
                  "0.3 0.3 0.2827 0.006362 0.006362 0.012723", "CONSTANTS\n150 18 0.4 0.05 {w}\nBELOW=300 20 0.35 0.04"),
    "side-cap": ("PILE", "CIRCULAR=1", "LAYERS=2\nFIXED=1\n1 0 0", "0 0 0.5 12 24\n100 0.2 0.02 1.1 3E7",
                 "1 6 0.3 0.3 0.2827 0.006362 0.006362 0.012723\n2 6 0.3 0.3 0.2827 0.006362 0.006362 0.012723",
                 "CONSTANTS\n1 120 17 0.4 0.05 1 0.4 0.1 0\n2 150 18 0.4 0.05 1 0.4 0.1 0\nBELOW=300 20 0.35 0.04\n"
                 "SIDE-CAP\nEMBEDDED=1\n1 1.0 150 18 0.4 0.05 {w}"),
    "half-space": ("HALF-SPACE", "RECTANGULAR=8,5", "", "0 0 1.2", "",
                   "CONSTANTS=1\n1 1.5 160 18 0.3 0.05 {w}\nBELOW=260 20 0.3 0.04"),
    "multilayer": ("MULTILAYER", "CIRCULAR=1.5", "LAYER=2", "0 0 1 6 24\n0 0.2 0.02 1.1 3E7",
                   "1 3 1.5 1.5 7.07 3.98 3.98 7.95\n2 3 1.5 1.5 7.07 3.98 3.98 7.95",
                   "CONSTANTS=2\n1 150 18 0.35 0.05 {w}\n2 180 18 0.35 0.05 {w}\nBELOW=250 19 0.3 0.03"),
}


def weak_row_deck(kind, weak):
    foundation, shape, piles, constants, elements, soil = WEAK_ROW_DECKS[kind]
    lines = ["TITLE=WEAK ROWS", "MATRIX", "GRAVITY=9.8", "FOUNDATION=" + foundation, shape,
             "MASS", "200 300 300 400 0 0 0"]
    if piles:
        lines.append(piles)
    lines += ["CONSTANTS", constants]
    if elements:
        lines += ["ELEMENT", elements]
    if foundation == "PILE":
        lines.append("FLOATING")
    lines += ["SOIL", "WEAK", soil.format(w=weak)]
    return "\n".join(lines) + "\n" + harmonic_load(62.8, "10 0 10")


def weak_rows_named(cell):
    """Which rows of weak values a cell of the deck chapter's table names."""
    if "PARABOLIC" in cell:
        return "parabolic"
    if "SIDE-CAP" in cell or "EMBEDDED" in cell:
        return "side-cap"
    if "HALF-SPACE" in cell:
        return "half-space"
    if "MULTILAYER" in cell:
        return "multilayer"
    if "PILE" in cell and re.search(r"\blayered\b", cell):
        return "layered"
    return None


def weakzones(args):
    """The weak-zone ratio above which the manual says there is no weak zone is the engine's: a
    ratio half-way between it and 1 gives the results of 1, a ratio as far below it does not; and
    the chapters give one threshold. The deck chapter's table of the rows where that rule applies
    is the engine's: in each kind of row, a ratio of 1 with a thickness (and a damping of its own)
    gives the results of the thickness 0 where the table says the zone is dropped, and other
    results where it says the zone is kept."""
    stated = {}
    for name, raw, plain in chapter_sentences(args.src):
        if re.search(r"\bratio", plain, re.I):
            for value in re.findall(r"\babove (0\.99\d*)", plain):
                stated.setdefault(value, []).append(name)
    if not stated:
        return ["no chapter says above which weak-zone ratio there is no weak zone (\"above 0.99...\")"]
    problems = []
    if len(stated) > 1:
        problems.append("the chapters give more than one weak-zone threshold: "
                        + ", ".join(f"{v} ({', '.join(sorted(set(n)))})" for v, n in sorted(stated.items())))

    with tempfile.TemporaryDirectory() as work:
        none, why = run_deck(args.tremrun, WEAK_DECK.format(r=1), work, "weak-1")
        if none is None:
            return problems + [why]
        if not results(none):
            return problems + ["the run without a weak zone printed no stiffness table"]
        for value, names in sorted(stated.items()):
            t = float(value)
            for r, weak in ((t + (1 - t) / 2, False), (t - (1 - t) / 2, True)):
                report, why = run_deck(args.tremrun, WEAK_DECK.format(r=f"{r:.10g}"), work, "weak-r")
                if report is None:
                    return problems + [why]
                if (results(report) != results(none)) != weak:
                    problems.append(f"{', '.join(sorted(set(names)))}: no weak zone above {value}, but the engine "
                                    f"{'drops' if weak else 'keeps'} the weak zone of the ratio {r:.10g}")
    rows = chapter_table(args.src, "05-files-and-deck.md", r"\babove 0\.99")
    if not rows:
        return problems + ["05-files-and-deck.md: no table says in which rows a weak shear ratio above the "
                           "threshold means no weak zone"]
    said = {}
    for cells in rows:
        kind = weak_rows_named(cells[0])
        if kind is None or len(cells) < 2:
            problems.append(f"05-files-and-deck.md: the row {cells[0]!r} of the weak-zone table names no rows the "
                            f"check knows")
            continue
        said[kind] = "drops" if re.search(r"\bdrops\b", cells[1]) else "keeps" if re.search(r"\bkeeps\b", cells[1]) \
            else None
    for kind in WEAK_ROW_DECKS:
        if kind not in said:
            problems.append(f"05-files-and-deck.md: the weak-zone table does not say what a ratio of 1 does in the "
                            f"{kind} rows")
    with tempfile.TemporaryDirectory() as work:
        for kind, rule in sorted(said.items()):
            out = []
            # A ratio of 1 with a thickness, no zone, and a zone of ratio 0.5 (which the deck must show).
            for weak in ("1 0.4 0.3 0.5", "1 0.4 0.3 0", "0.5 0.4 0.3 0.5"):
                report, why = run_deck(args.tremrun, weak_row_deck(kind, weak), work, "weak-" + kind)
                if report is None:
                    return problems + [why]
                out.append(results(report))
            if not out[1] or out[2] == out[1]:
                return problems + [f"the {kind} deck shows no weak zone"]
            engine = "keeps" if out[0] != out[1] else "drops"
            if rule != engine:
                problems.append(f"05-files-and-deck.md: in the {kind} rows the table says a ratio of 1 with a "
                                f"thickness {rule or 'does something it does not name'} the zone; the engine {engine} it")
    return problems




def report_values(report, caption):
    """The numbers the report prints after `caption` (for example "(KXX)"), in the order of the
    report: the tables of the first pass, then those of the second."""
    out = []
    for line in report:
        if caption in line:
            m = re.search(r"\.\.\s*(-?\d\.\d+E[-+]\d+)", line)
            if m:
                out.append(float(m.group(1)))
    return out


# A pile foundation of one soil profile, without material damping (which the damping factor would
# spread into a rocking): {piles} rows after FIXED, {extra} after the tip condition (batter,
# interaction), {side} the side layers of the cap, a vertical force at ({x}, {y}) at {f} rad/s.
PILE_DECK = """TITLE=PILE GROUP
MATRIX
GRAVITY=9.8
FOUNDATION=PILE
RECTANGULAR=6,4
MASS
300 900 900 1500 0 0 0
LAYERS=2
FIXED={n}
{piles}
CONSTANTS
{xc} {yc} 0 16 24
400 0.2 0 1.1 3E7
ELEMENT
1 8 0.25 0.25 0.19635 0.003068 0.003068 0.006136
2 8 0.25 0.25 0.19635 0.003068 0.003068 0.006136
FLOATING
{extra}
SOIL
WEAK
CONSTANTS
1 140 17 0.4 0 1 0.4 0 0
2 200 19 0.4 0 1 0.4 0 0
BELOW=300 20 0.35 0
{side}LOAD
HARMONIC
CONSTANTS
NONQUADRATIC
{f} {f} 1
0 0 100
0 0 0
{x} {y} 0 0
RUN
"""


def pile_deck(piles, xc=0.0, yc=0.0, extra="", side="", x=0.0, y=0.0, f=1.0):
    rows = "\n".join(f"{i + 1} {px} {py}" for i, (px, py) in enumerate(piles))
    return PILE_DECK.format(n=len(piles), piles=rows, xc=xc, yc=yc, extra=extra, side=side, x=x, y=y, f=f)


# Where the chapters say the pile heads are measured from: the centre of gravity ("gravity"), or
# the centre of the cap ("cap"). What a sentence says it is not ("..., not from the centre of the
# cap") is left out first.
PILE_MENTION = re.compile(r"\bpile (heads?|positions?|coordinates|locations?)\b", re.I)
PILE_READINGS = {
    "gravity": [r"\b(measured|given|entered) (in plan )?from the (centre of gravity|CG)\b"],
    "cap": [r"\bin the cap('s)? (own )?axes\b", r"\b(measured|given|entered) (in plan )?from the (centre|center) of the "
            r"(pile )?cap\b", r"\bfrom the cap('s)? (centre|center|corner|edge)\b"],
}
PILE_CHAPTERS = ("02-foundations.md", "03-loads.md")
SIDE_ONLY_CHAPTERS = ("02-foundations.md", "03-loads.md", "05-files-and-deck.md", "06-methods.md")


def pilecoords(args):
    """What the chapters say the pile coordinates and Xc, Yc of a pile foundation are, against
    runs: the engine takes each pile's x, y as its lever arm about the centre of gravity (a
    vertical force at the pile of a single pile settles it without tilting it), and Xc, Yc place
    only the cap's side layers (without side layers a deck with other Xc, Yc gives the same
    results, with them it does not)."""
    xc, yc = 1.2, -0.4
    pile = (1.5, 0.5)
    side = "EMBEDDED=1\n1 1.0 150 18 0.4 0\n"
    problems = []
    with tempfile.TemporaryDirectory() as work:
        runs = {}
        for key, deck in (("plain", pile_deck([pile, (-1.5, 0.5)])),
                          ("offset", pile_deck([pile, (-1.5, 0.5)], xc=xc, yc=yc)),
                          ("plain-side", pile_deck([pile, (-1.5, 0.5)], side=side)),
                          ("offset-side", pile_deck([pile, (-1.5, 0.5)], xc=xc, yc=yc, side=side))):
            report, why = run_deck(args.tremrun, deck, work, key)
            if report is None:
                return [why]
            runs[key] = results(report)
        if not runs["plain"]:
            return ["the pile deck printed no stiffness table"]
        moves_piles = runs["plain"] != runs["offset"]
        places_sides = runs["plain-side"] != runs["offset-side"]
    # One pile, the cap centre at (xc, yc) from the centre of gravity: where is the pile?
    engine, rocking, why = untilted_reading(
        args.tremrun, {reading: pile_deck([pile], xc=xc, yc=yc, x=x, y=y, f=0.0628)
                       for reading, (x, y) in (("gravity", pile), ("cap", (pile[0] + xc, pile[1] + yc)))},
        "a pile")
    if engine is None:
        return [why]
    says = {"gravity": "the centre of gravity", "cap": "the centre of the cap (Xc, Yc)"}
    wrong, right = sentence_readings(args.src, PILE_MENTION, PILE_READINGS, engine,
                                     strip=r"\bnot (measured |given |entered )?(from|in) [^,;:.()]*")
    problems += [f"{name}: the pile heads measured from {says[reading]}; the engine measures them from "
                 f"{says[engine]} (a vertical force at the head of one pile rocks the cap by "
                 f"{rocking['gravity']:.3g} rad at (x, y), by {rocking['cap']:.3g} rad at (Xc + x, Yc + y)): "
                 f"{plain!r}" for name, reading, plain in wrong]
    for name in PILE_CHAPTERS:
        if name not in right:
            problems.append(f"{name}: no sentence says that the pile heads are measured from {says[engine]}")
    # Xc, Yc of a pile foundation: "only" the side layers (side soil) of the cap.
    only = set()
    for name, raw, plain in chapter_sentences(args.src):
        if (re.search(r"\b(Xc|xc)\b", plain) and re.search(r"\b(Yc|yc)\b", plain) and re.search(r"\bonly\b", plain)
                and re.search(r"\bside (layers?|soil)\b", plain) and re.search(r"\b(pile|cap)\b", plain)):
            only.add(name)
    if only and (moves_piles or not places_sides):
        problems.append(f"{', '.join(sorted(only))}: Xc, Yc of a pile foundation are said to place only the cap's "
                        f"side layers, but other Xc, Yc {'change' if moves_piles else 'do not change'} the results "
                        f"without side layers and {'change' if places_sides else 'do not change'} them with side "
                        f"layers")
    for name in SIDE_ONLY_CHAPTERS:
        if name not in only:
            problems.append(f"{name}: no sentence says that Xc, Yc of a pile foundation place only the cap's side "
                            f"layers")
    return problems


BATTER_CHAPTERS = ("02-foundations.md", "03-loads.md", "05-files-and-deck.md", "06-methods.md")


def batter(args):
    """Which way the chapters say a positive batter angle tips a pile, against the interaction
    geometry of runs: a vertical pile and a pile battered by +10 or -10 degrees 1.5 m from it along
    the axis of the batter plane. The pair whose piles stand closer in the interaction (one third
    of the pile length down) interacts more, and its vertical stiffness is the lower one; the
    direction of a pile's lean does not otherwise enter the vertical stiffness."""
    claims = []  # (chapter, axis, sign the chapter gives a positive angle, sentence)
    for name, raw, plain in chapter_sentences(args.src):
        if not re.search(r"\b(angle|θ)\b", plain) or not re.search(r"\b(tips?|leans?)\b", plain):
            continue
        parts = re.split(r"\b(positive|negative)\b", plain)
        for k in range(1, len(parts) - 1, 2):
            polarity = 1 if parts[k] == "positive" else -1
            for sign, axis in re.findall(r"\btowards ([+−-])\s?([xy])\b", parts[k + 1]):
                claims.append((name, axis, polarity * (1 if sign == "+" else -1), plain))
    if not claims:
        return ["no chapter says which way a positive batter angle tips a pile (\"a positive angle ... tips the "
                "pile towards +x\")"]
    problems = []
    engine = {}
    with tempfile.TemporaryDirectory() as work:
        for plane, axis, where in (("XZ", "x", (1.5, 0.0)), ("YZ", "y", (0.0, 1.5))):
            kww = {}
            for angle in (10, -10):
                extra = f"BATTERED\n1,{plane},0\n2,{plane},{angle}\nINTERACTION"
                report, why = run_deck(args.tremrun, pile_deck([(0.0, 0.0), where], extra=extra), work, "batter")
                if report is None:
                    return [why]
                values = report_values(report, "(KWW)")
                if not values:
                    return [f"the battered pair in the {plane} plane printed no KWW"]
                kww[angle] = values[0]
            if abs(kww[10] - kww[-10]) < 0.01 * max(kww.values()):
                return [f"the runs do not tell which way the engine tips a pile battered in {plane}: KWW {kww}"]
            # The pile 1.5 m along +axis: leaning towards +axis takes it away from the vertical pile.
            engine[axis] = 1 if kww[10] > kww[-10] else -1
    for name, axis, sign, plain in claims:
        if sign != engine[axis]:
            problems.append(f"{name}: a positive angle said to tip a pile towards {'+' if sign > 0 else '-'}{axis}, the "
                            f"engine tips it towards {'+' if engine[axis] > 0 else '-'}{axis}: {plain!r}")
    for name in BATTER_CHAPTERS:
        if not any(c[0] == name for c in claims):
            problems.append(f"{name}: no sentence says which way a positive batter angle tips a pile")
    return problems


# An embedded footing (one side layer) with the stiffness matrix, under a harmonic load at three
# frequencies, the last with three integer digits.
PLOT_DECK = """TITLE=PLOT RECORDS
MATRIX
GRAVITY=9.8
FOUNDATION=HALF-SPACE
RECTANGULAR=6,4
MASS
200 600 1100 1500 0 0 0
CONSTANTS
0 0 1
SOIL
CONSTANTS=1
1 1.0 160 18 0.3 0.05
BELOW=250 19 0.33 0.05
LOAD
HARMONIC
CONSTANTS
NONQUADRATIC
628 6.28 310.86
100 20 50
10 -5 0
0 0 0 0
RUN
"""


def plotrecords(args):
    """The columns the deck chapter gives for the records of the plot data against the plot data
    and the report of a real run: every field where the table puts it, blanks elsewhere, the
    values of the report's first table (with the side layers) and of its response table (the
    second pass); and what the chapters say of the side layers in the plot data."""
    rows = chapter_table(args.src, "05-files-and-deck.md", r"\bColumns of the plot-data records\b")
    if not rows:
        return ["05-files-and-deck.md: no table \"Columns of the plot-data records\""]
    layout = {}
    problems = []
    for cells in rows:
        if len(cells) < 3:
            continue
        record = cells[0].split()[0].lower()
        fields = [f.strip() for f in re.sub(r"<[^>]+>", "", cells[1]).split(",")]
        if re.search(r"\bas the stiffness record\b", cells[2]):
            columns = layout.get("stiffness", (None, []))[1]
        else:
            columns = [(int(a), int(b)) for a, b in re.findall(r"(\d+)\s*[–-]\s*(\d+)", cells[2])]
        if len(columns) != len(fields):
            problems.append(f"05-files-and-deck.md: the {record} record has {len(fields)} fields and "
                            f"{len(columns)} column ranges")
        layout[record] = (fields, columns)
    for record in ("stiffness", "damping", "response"):
        if record not in layout:
            problems.append(f"05-files-and-deck.md: the table of the plot-data records has no {record} record")
    if problems:
        return problems
    with tempfile.TemporaryDirectory() as work:
        status, report, plot, _ = run_status(args.tremrun, PLOT_DECK, work, "records")
    if status != 0 or not plot:
        return [f"tremrun ended with {status} on the plot-data deck"]
    n = int(plot[0])
    if len(plot) != 1 + 3 * n:
        return [f"the plot data hold {len(plot)} lines, not 1 + 3 x {n}"]

    def fields_of(record, line, where):
        names, columns = layout[record]
        out = {}
        taken = set()
        for name, (a, b) in zip(names, columns):
            text = line[a - 1:b]
            taken.update(range(a - 1, b))
            try:
                out[name] = float(text)
            except ValueError:
                problems.append(f"{where}: columns {a}-{b} of the {record} record read {text!r}, not {name}: {line!r}")
        stray = [i + 1 for i, c in enumerate(line) if i not in taken and c != " "]
        if stray:
            problems.append(f"{where}: the {record} record has characters in columns {stray[:5]} that the table leaves "
                            f"blank: {line!r}")
        return out

    def near(printed, value):
        """A number of the plot data (three digits) against the report's (six)."""
        if value == 0:
            return printed == 0
        unit = 10 ** (int(f"{abs(value):.5E}".split("E")[1]) - 2)
        return abs(printed - value) <= 0.51 * unit

    captions = {"KXX": "(KXX)", "KYY": "(KYY)", "KWW": "(KWW)", "KPPX": "(KPPX)", "KPPY": "(KPPY)", "KZT": "(KZT)",
                "KXP": "(KXP)", "KYP": "(KYP)", "CXX": "(CXX)", "CYY": "(CYY)", "CWW": "(CWW)", "CPPX": "(CPPX)",
                "CPPY": "(CPPY)", "CZT": "(CZT)", "CXP": "(CXP)", "CYP": "(CYP)"}
    table = {k: report_values(report, c) for k, c in captions.items()}
    omegas = [float(m.group(1)) for line in report for m in [re.search(r"\(\s*(\d+\.\d+) rad\./sec\.\)", line)] if m]
    amplitudes = report_rows(report, "FOOTING RESPONSE AMPLITUDES")
    for k in range(n):
        for record, line in (("stiffness", plot[1 + 2 * k]), ("damping", plot[2 + 2 * k])):
            got = fields_of(record, line, f"plot data line {2 + 2 * k if record == 'stiffness' else 3 + 2 * k}")
            for name, value in got.items():
                if name in ("ω", "w", "omega"):
                    want, first, second = omegas[k], None, None
                elif name in table and len(table[name]) > k:
                    want = table[name][k]
                    second = table[name][n + k] if len(table[name]) > n + k else None
                else:
                    problems.append(f"05-files-and-deck.md: the {record} record names {name!r}, which the report "
                                    f"does not print")
                    continue
                if not near(value, want):
                    problems.append(f"plot data, point {k + 1}: {name} of the {record} record reads {value}, the first "
                                    f"table of the report {want}")
                if name in ("KXX", "KPPY") and second is not None and near(value, second):
                    problems.append(f"plot data, point {k + 1}: {name} of the {record} record is the second table's, "
                                    f"without the side layers")
        line = plot[1 + 2 * n + k]
        got = fields_of("response", line, f"plot data line {2 + 2 * n + k}")
        if len(amplitudes) <= k or len(amplitudes[k]) != 8:
            return problems + ["the report holds no response table for the plot-data deck"]
        names = layout["response"][0]
        for name, want in zip(names, amplitudes[k][1:]):
            if name in got and got[name] != want:
                problems.append(f"plot data, point {k + 1}: {name} of the response record reads {got[name]}, the "
                                f"report's response table {want}")
    # The side layers: the stiffness and damping records hold them, the response records do not.
    for name, raw, plain in chapter_sentences(args.src):
        if (re.search(r"\bplot data\b", plain) and re.search(r"\binclude the side layers\b", plain)
                and not re.search(r"\bstiffness\b", plain)):
            problems.append(f"{name}: the plot data said to include the side layers; only their stiffness and "
                            f"damping records do, the response records are the second pass's: {plain!r}")
    return problems


# A rectangle on a stratum embedded E, the stratum deep enough for E/H to pass.
STRATUM_DECK = """TITLE=STRATUM RADIUS
GRAVITY=9.8
FOUNDATION=STRATUM
RECTANGULAR={a},{b}
MASS
200 600 1100 1500 0 0 0
CONSTANTS
0 0 1 {e} 100
SOIL
CONSTANTS
250 19 0.33 0.05
""" + harmonic_load(62.8, "100 0 0")

# The same rectangle on a half-space, at the surface or embedded in one side layer of thickness D
# whose soil is the half-space's.
HALF_DECK = """TITLE=HALF-SPACE RADIUS
MATRIX
GRAVITY=9.8
FOUNDATION=HALF-SPACE
RECTANGULAR={a},{b}
MASS
200 600 1100 1500 0 0 0
CONSTANTS
0 0 1
SOIL
CONSTANTS={n}
{side}BELOW=250 19 0.33 0.05
""" + harmonic_load(62.8, "100 0 0")


def stratumradius(args):
    """The radius R the chapters give a rectangle in the stratum's E/R limit (and in the embedment
    factors of the second table) against runs: an embedment of 1.5 R less 0.3 % is accepted, 0.3 %
    more is refused; on a half-space, R found from the factor f1 of the second table. A sentence
    that gives R of a rectangle as the mean of its two sides says what it is on a stratum."""
    claims = []  # (chapter, a, b, foundation, R)
    problems = []
    for name, raw, plain in chapter_sentences(args.src):
        size = re.search(r"\b(\d+(?:\.\d+)?) × (\d+(?:\.\d+)?) m (footing|rectangle)\b", plain)
        if size:
            for r, where in re.findall(r"\bR = (\d+(?:\.\d+)?) m on an? (stratum|half-space)\b", plain):
                claims.append((name, float(size.group(1)), float(size.group(2)), where, float(r)))
        if re.search(r"\bmean of (its|the) two sides\b", plain) and not re.search(r"\bfive\b", plain):
            problems.append(f"{name}: R of a rectangle given as the mean of its two sides, without the mean of the "
                            f"five equivalent radii that a rectangle on a stratum takes: {plain!r}")
    if not any(c[3] == "stratum" for c in claims):
        problems.append("no chapter gives R of a rectangle on a stratum for an example (\"a 6 × 4 m footing has "
                        "R = ... m on a stratum\")")
    with tempfile.TemporaryDirectory() as work:
        for name, a, b, where, r in claims:
            if where == "stratum":
                for e, refused in ((1.5 * r * 0.997, False), (1.5 * r * 1.003, True)):
                    status, report, _, _ = run_status(args.tremrun, STRATUM_DECK.format(a=a, b=b, e=f"{e:.6f}"),
                                                      work, "stratum")
                    said = any("THE STRATUM OPTION IS NOT GOOD FOR THIS CASE" in line for line in report)
                    if said != refused:
                        problems.append(f"{name}: a {a:g} x {b:g} m footing has R = {r} m on a stratum, but an embedment "
                                        f"of {e:.4f} m (E/R {e / r:.4f}) is {'accepted' if refused else 'refused'} "
                                        f"(status {status})")
            else:
                depth, nu = 0.5, 0.33
                kxx = {}
                for n, side in ((0, ""), (1, f"1 {depth} 250 19 0.33 0.05\n")):
                    report, why = run_deck(args.tremrun, HALF_DECK.format(a=a, b=b, n=n, side=side), work, "half")
                    if report is None:
                        return problems + [why]
                    values = report_values(report, "(KXX)")
                    if len(values) != 2:
                        return problems + ["the half-space deck printed no two stiffness tables"]
                    kxx[n] = values
                # The second table of the embedded footing: f1 times the surface footing's KXX.
                f1 = kxx[1][1] / kxx[0][0]
                engine_r = depth / ((f1 - 1) / (0.55 * (2 - nu)))
                if abs(engine_r - r) > 0.005 * r + 0.05:
                    problems.append(f"{name}: a {a:g} x {b:g} m footing has R = {r} m on a half-space, but the second "
                                    f"table's factor f1 = {f1:.5f} gives R = {engine_r:.3f} m")
    return problems


def main():
    parser = argparse.ArgumentParser(description="Checks of the built manual.")
    parser.add_argument("check", choices=["messages", "xrefs", "paths", "pages", "signs", "offsets", "weakzones",
                                          "pilecoords", "batter", "plotrecords", "stratumradius"])
    parser.add_argument("--help-dir")
    parser.add_argument("--pdf")
    parser.add_argument("--sources", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--src", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--examples")
    parser.add_argument("--tremrun")
    args = parser.parse_args()
    problems = {"messages": messages, "xrefs": xrefs, "paths": paths, "pages": pages, "signs": signs,
                "offsets": offsets, "weakzones": weakzones, "pilecoords": pilecoords, "batter": batter,
                "plotrecords": plotrecords, "stratumradius": stratumradius}[args.check](args)
    for p in problems:
        print(f"check-manual {args.check}: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
