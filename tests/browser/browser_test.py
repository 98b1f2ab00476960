#!/usr/bin/env python3
"""The browser test: cgmtool's SVG as a browser shows it, against cgmtool's PNG.

usage: browser_test.py BUILD_DIR [--pages N] [--jobs N] [--only TEXT]

Every example, every corpus file (with its peers/) and every file of the
conformance suite, and a fixture with links (link_fixture.py), is rendered by
BUILD_DIR's cgmtool to PNG and to SVG at the same size. A headless Chromium
(found on PATH, or named by $CHROMIUM), started here and stopped at the end,
opens each SVG in a page of that size; its screenshot is scored against the
PNG by ../shared/tools/compare-images.py. A file scoring below BAR fails
unless exceptions.txt names it with a reason.

Where the SVG keeps texts as <text> elements, the page's text must hold
every text the metafile draws (as `cgmtool elements --json` lists them), and
each example its known strings; where it keeps links as <a> elements, the
element at each hotspot of the fixture must lie in a link to its target, and
a click on the fragment link must reach its fragment. An SVG without them
skips those checks, and says so.

The files of ../shared are skipped where it is absent (the examples and the
fixture are always tested). Outputs stay in BUILD_DIR/browser-test.

Both pictures lose their outer INSET pixels before they are scored: many
files draw a frame one pixel wide along their extent's edge, which the PNG
snaps onto a row of pixels and the browser spreads over two, and that fringe
lies on the ring compare-images.py takes the background colour from.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SHARED = os.path.join(ROOT, '..', 'shared')
COMPARE = os.path.join('..', 'shared', 'tools', 'compare-images.py')  # run from ROOT
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the sources

try:
    from PIL import Image
except ImportError:  # Debian's python3-pil lives with /usr/bin/python3
    if sys.executable != '/usr/bin/python3' and os.path.exists('/usr/bin/python3'):
        os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    raise

import devtools  # noqa: E402
import link_fixture  # noqa: E402

BAR = 0.98
INSET = 3  # pixels cut off each side before scoring
RENDER_TIMEOUT = 600  # seconds for one set's cgmtool run

# Strings each example is known to draw (its texts in DOM order may be split
# or joined differently: whitespace is ignored in the comparison).
KNOWN_STRINGS = {
    'drawing.cgm': ['INLET', 'OUTLET', 'SECTION A-A', 'NOTES: 1. BREAK ALL SHARP EDGES.'],
    'shapes.cgm': ['SHAPES AND FILLS', 'HATCH CROSS', 'cgmfilter example sheet'],
    'technical-drawing.cgm': ['LEGEND', 'ALL DIMENSIONS IN MM', 'LOCATING PIN'],
    'two-pictures.cgm': ['SHEET 1: FLOOR PLAN', 'BEDROOM', 'KITCHEN'],
}
TEXT_ELEMENTS = {'TEXT', 'APPEND TEXT', 'RESTRICTED TEXT'}

# What the page tells of itself: its texts (each <text>, in document order),
# whether it has <text> and <a> elements.
PAGE_FACTS = """(() => ({
  texts: Array.from(document.querySelectorAll('text')).map(t => t.textContent).join('\\n'),
  hasText: document.querySelector('text') !== null,
  hasLinks: document.getElementsByTagNameNS('http://www.w3.org/2000/svg', 'a').length > 0
}))()"""
LINK_AT = """((x, y) => {
  const hit = document.elementFromPoint(x, y);
  const a = hit && hit.closest('a');
  return a ? (a.getAttribute('href') || a.getAttributeNS('http://www.w3.org/1999/xlink', 'href')) : null;
})(%f, %f)"""


class File:
    def __init__(self, group, source, work):
        self.group = group
        self.source = source
        self.name = os.path.basename(source)
        self.label = group + '/' + self.name
        stem = os.path.splitext(self.name)[0]
        self.png = os.path.join(work, group, 'png', stem + '.png')
        self.svg = os.path.join(work, group, 'svg', stem + '.svg')
        self.shot = os.path.join(work, group, 'browser', stem + '.png')
        self.scored = [os.path.join(work, group, 'scored', stem + side + '.png') for side in ('-ours', '-browser')]
        self.score = None
        self.colour = None  # the colour agreement compare-images.py -v tells: shown, not judged
        self.facts = None
        self.problems = []  # (check, message): fidelity, text, links, render


def metafiles(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, n) for n in os.listdir(folder)
                  if n.lower().endswith('.cgm') and os.path.isfile(os.path.join(folder, n)))


def groups(work):
    """The files by group; a group of ../shared is left out, and named, where it is absent."""
    fixture = os.path.join(work, 'links.cgm')
    link_fixture.write(fixture)
    found = [('examples', metafiles(os.path.join(ROOT, 'examples'))), ('fixture', [fixture])]
    shared = [('corpus', os.path.join(SHARED, 'corpus')),
              ('corpus-peers', os.path.join(SHARED, 'corpus', 'peers')),
              ('conformance', os.path.join(SHARED, 'conformance', 'webcgm-static'))]
    if not os.path.isdir(SHARED):
        print('browser: ../shared is absent: the corpus and the conformance suite are skipped')
    else:
        found += [(group, metafiles(folder)) for group, folder in shared]
    return found


def render(cgmtool, group, files, work, jobs):
    """PNG and SVG of every file of a group, each format in one cgmtool run."""
    for kind in ('png', 'svg'):
        out = os.path.join(work, group, kind)
        os.makedirs(out, exist_ok=True)
        try:
            run = subprocess.run([cgmtool, 'render'] + [f.source for f in files] +
                                 ['--outdir', out, '--format', kind, '-j', str(jobs)],
                                 capture_output=True, text=True, timeout=RENDER_TIMEOUT)
            said = run.stderr
        except subprocess.TimeoutExpired:
            said = 'cgmtool render timed out'
        for f in files:
            if not os.path.exists(f.png if kind == 'png' else f.svg):
                f.problems.append(('render', 'no %s: %s' % (kind.upper(), said.strip()[-300:])))


def png_size(path):
    with open(path, 'rb') as data:
        head = data.read(24)
    return struct.unpack('>II', head[16:24])


def svg_size(path):
    with open(path, 'rb') as data:
        head = data.read(4096).decode('utf-8', 'replace')
    root = re.search(r'<svg\b[^>]*>', head)
    width = root and re.search(r'\bwidth="([\d.]+)(px)?"', root.group(0))
    height = root and re.search(r'\bheight="([\d.]+)(px)?"', root.group(0))
    if not (width and height):
        return None
    return round(float(width.group(1))), round(float(height.group(1)))


def photograph(page, f):
    """The browser's picture of the file's SVG, and what its page holds."""
    width, height = png_size(f.png)
    if svg_size(f.svg) != (width, height):
        f.problems.append(('fidelity', 'the SVG is %s, the PNG %dx%d' % (svg_size(f.svg), width, height)))
        return False
    os.makedirs(os.path.dirname(f.shot), exist_ok=True)
    page.open('file://' + os.path.abspath(f.svg), width, height)
    page.screenshot(f.shot, width, height)
    f.facts = page.evaluate(PAGE_FACTS)
    if f.group == 'fixture':
        check_links(page, f, width, height)
    return True


def check_links(page, f, width, height):
    if not f.facts['hasLinks']:
        return
    for uri, fx, fy in link_fixture.HOTSPOTS:
        found = page.evaluate(LINK_AT % (fx * width, fy * height))
        if found != uri:
            f.problems.append(('links', 'at the hotspot of %s the page has the link %r' % (uri, found)))
    for uri, fx, fy in link_fixture.HOTSPOTS:
        if uri.startswith('#'):
            page.click(fx * width, fy * height)
            time.sleep(0.2)
            reached = page.evaluate('location.hash')
            if reached != uri:
                f.problems.append(('links', 'a click on the link to %s reached %r' % (uri, reached)))


def inset(source, target):
    with Image.open(source) as picture:
        width, height = picture.size
        if min(width, height) > 4 * INSET:
            picture = picture.crop((INSET, INSET, width - INSET, height - INSET))
        picture.save(target)


def compare(f):
    os.makedirs(os.path.dirname(f.scored[0]), exist_ok=True)
    inset(f.png, f.scored[0])
    inset(f.shot, f.scored[1])
    run = subprocess.run(['python3', COMPARE, '-v'] + f.scored, cwd=ROOT, capture_output=True, text=True)
    try:
        f.score = float(run.stdout.split()[0])
    except (IndexError, ValueError):
        f.problems.append(('fidelity', 'compare-images.py failed: ' + (run.stderr.strip()[-300:] or '?')))
        return
    colour = re.search(r'colour=([\d.]+)', run.stdout)  # absent where neither has solid ink
    f.colour = float(colour.group(1)) if colour else None
    if f.score < BAR:
        f.problems.append(('fidelity', 'scores %.4f, below %.2f' % (f.score, BAR)))


def squeeze(text):
    return re.sub(r'\s+', '', text)


def drawn_texts(cgmtool, f):
    """The texts of the file's text elements, as the elements listing decodes them."""
    if f.group == 'fixture':
        return list(link_fixture.LABELS)
    run = subprocess.run([cgmtool, 'elements', '--json', f.source], capture_output=True, text=True,
                         errors='replace', timeout=120)
    try:
        listing = json.loads(run.stdout)
    except ValueError:
        return []
    texts = []
    for e in listing.get('elements', []):
        params = e.get('params')
        if e.get('name') in TEXT_ELEMENTS and isinstance(params, dict) and isinstance(params.get('text'), str):
            # Characters that are no character (U+FFFD) or control codes are not looked for.
            shown = ''.join(c for c in params['text'] if c >= ' ' and c != '\ufffd' and c != '\x7f')
            if squeeze(shown):
                texts.append(shown)
    return texts


def check_texts(cgmtool, f):
    expected = drawn_texts(cgmtool, f)
    if f.group == 'examples':
        expected += KNOWN_STRINGS.get(f.name, [])
    page = squeeze(f.facts['texts'])
    missing = [t for t in expected if squeeze(t) not in page]
    if missing:
        shown = ', '.join(repr(t) for t in missing[:5])
        f.problems.append(('text', '%d of %d texts not in the page: %s' % (len(missing), len(expected), shown)))


def read_exceptions(path):
    listed = {}
    with open(path, encoding='utf-8') as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            entry, _, reason = line.partition('#')
            fields = entry.split()
            if len(fields) != 2 or not reason.strip():
                sys.exit('browser: %s:%d: want "GROUP/FILE CHECK # reason"' % (path, number))
            listed[tuple(fields)] = reason.strip()
    return listed


def mean(values):
    return sum(values) / len(values) if values else float('nan')


def summary(files):
    """Each group's count, mean score, mean colour agreement and worst files; then all."""
    print('\n%-14s %6s %6s %8s %8s  %s' % ('group', 'files', 'scored', 'mean', 'colour', 'worst'))
    rows = [(g, [f for f in files if f.group == g]) for g in dict.fromkeys(f.group for f in files)]
    for group, members in rows + [('all', files)]:
        scored = sorted((f for f in members if f.score is not None), key=lambda f: f.score)
        worst = ', '.join('%s %.3f' % (f.name, f.score) for f in scored[:3]) if group != 'all' else ''
        print('%-14s %6d %6d %8.4f %8.4f  %s' % (group, len(members), len(scored), mean([f.score for f in scored]),
                                               mean([f.colour for f in scored if f.colour is not None]), worst))


def main():
    parser = argparse.ArgumentParser(description='cgmtool\'s SVG in a browser against its PNG')
    parser.add_argument('build')
    parser.add_argument('--pages', type=int, default=4, help='pages open at a time (default 4)')
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 2, help='files rendered and scored at a time')
    parser.add_argument('--only', help='only the files whose GROUP/NAME holds this text')
    args = parser.parse_args()
    started = time.monotonic()

    cgmtool = os.path.abspath(os.path.join(args.build, 'tools', 'cgmtool'))
    chromium = devtools.find_chromium()
    if not os.access(cgmtool, os.X_OK):
        sys.exit('browser: no cgmtool at ' + cgmtool)
    if chromium is None:
        sys.exit('browser: no chromium on PATH, nor named by $CHROMIUM (scripts/install-deps.sh installs it)')
    work = os.path.join(os.path.abspath(args.build), 'browser-test')
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    files = []
    for group, sources in groups(work):
        chosen = [File(group, s, work) for s in sources]
        chosen = [f for f in chosen if not args.only or args.only in f.label]
        if chosen:
            render(cgmtool, group, chosen, work, args.jobs)
            files += chosen
    rendered = time.monotonic()

    # The largest first, so that none is left to finish alone at the end.
    todo = sorted((f for f in files if not f.problems), key=lambda f: -os.path.getsize(f.svg))
    lock = threading.Lock()
    scoring = concurrent.futures.ThreadPoolExecutor(args.jobs)
    scored = []

    def photograph_all(page):
        while True:
            with lock:
                if not todo:
                    return
                f = todo.pop(0)
            try:
                if photograph(page, f):
                    scored.append(scoring.submit(compare, f))
            except devtools.DevToolsError as error:
                f.problems.append(('fidelity', 'the browser: %s' % error))

    with devtools.Browser(chromium) as browser:
        pages = [browser.new_page() for _ in range(max(1, args.pages))]
        workers = [threading.Thread(target=photograph_all, args=(p,)) for p in pages]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
    photographed = time.monotonic()
    concurrent.futures.wait(scored)

    shown = [f for f in files if f.facts]
    writer_texts = any(f.facts['hasText'] for f in shown if f.group in ('examples', 'fixture'))
    writer_links = any(f.facts['hasLinks'] for f in shown if f.group == 'fixture')
    if writer_texts:
        list(scoring.map(lambda f: check_texts(cgmtool, f), shown))
    else:
        print('browser: text checks skipped: the SVG of the examples holds no <text> element '
              '(cgmtool draws its texts as outlines), so the page has no texts to find')
    if not writer_links:
        print('browser: link checks skipped: the SVG of the link fixture holds no <a> element')
    scoring.shutdown()
    finished = time.monotonic()

    listed = read_exceptions(os.path.join(HERE, 'exceptions.txt'))
    failures, excused = [], set()
    for f in files:
        for check, message in f.problems:
            if (f.label, check) in listed:
                excused.add((f.label, check))
            else:
                failures.append('%s: %s: %s' % (f.label, check, message))
    summary(files)
    for f in sorted((f for f in files if f.score is not None), key=lambda f: f.score)[:8]:
        print('  %-46s %.4f%s' % (f.label, f.score, '  (listed)' if (f.label, 'fidelity') in listed else ''))
    checked_groups = {f.group for f in files}
    stale = [k for k in listed if k not in excused and k[0].split('/')[0] in checked_groups
             and any(f.label == k[0] for f in files) and (k[1] != 'text' or writer_texts)
             and (k[1] != 'links' or writer_links)]
    for label, check in stale:
        print('browser: note: %s %s is listed in exceptions.txt but passes' % (label, check))
    print('browser: %d files, %d excused by exceptions.txt; render %.0f s, browser %.0f s, all %.0f s'
          % (len(files), len(excused), rendered - started, photographed - rendered, finished - started))
    if failures:
        print('browser: %d failure(s):' % len(failures), file=sys.stderr)
        for line in failures:
            print('  ' + line, file=sys.stderr)
        sys.exit(1)
    print('browser: passed')


if __name__ == '__main__':
    main()
