# SPDX-License-Identifier: GPL-2.0-or-later
# The figures of bench/detector/compare.sh: score.py WORK SECONDS METHOD...
# Reads WORK/wav/manifest.tsv, WORK/out/METHOD/NAME.txt (time and Hz per
# step, 0 or "-" for none) and WORK/cpu.tsv; prints one Markdown table.
import math
import statistics
import sys

work, seconds, methods = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
rows = [line.rstrip('\n').split('\t') for line in open(f'{work}/wav/manifest.tsv')]
cpu = dict(line.split() for line in open(f'{work}/cpu.tsv'))


def readings(method, name):
    out = []
    for line in open(f'{work}/out/{method}/{name}.txt'):
        fields = line.split()
        if len(fields) < 2:
            continue
        hz = 0.0 if fields[1] == '-' else float(fields[1])
        out.append((float(fields[0]), hz if hz > 0 else 0.0))
    return out


def track(name):
    """The time-resolved truth of a sampled note (time -> Hz, one a 10 ms
    step, from 150 ms after the attack to the decay), or None."""
    try:
        lines = open(f'{work}/truth/{name}.txt').read().split('\n')
    except OSError:
        return None
    return {round(float(t) * 100): float(h) for t, h in (line.split() for line in lines if line.strip())}


def cents(hz, ref):
    return 1200 * math.log2(hz / ref)


def pct(values, q):
    if not values:
        return float('nan')
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))]


def judged(r, start, end):
    return [(t, hz) for t, hz in r if start <= t <= end]


class Sampled:
    """The figures of sampled notes: each step against the note's pitch at
    that moment (its track), from 150 ms after the measured attack."""

    def __init__(self):
        self.abs, self.stable, self.jump = [], [], []
        self.steps = self.read = self.wrong = self.first = self.firstn = self.firstright = 0

    def add(self, r, name, hz, onset, end, drift):
        truth = track(name)
        if truth is None:
            steps = judged(r, onset + 0.15, end)
            errs = [cents(h, hz) for _, h in steps if h > 0]
        else:
            # The steps the truth covers (the note's whole length when short).
            steps = [(t, h) for t, h in r if round(t * 100) in truth]
            errs = [cents(h, truth[round(t * 100)]) for t, h in steps if h > 0]
        self.steps += len(steps)
        self.read += len(errs)
        self.wrong += sum(abs(e) > 50 for e in errs)
        right = [abs(e) for e in errs if abs(e) <= 50]
        self.abs += right
        if abs(drift) <= 0.3:
            self.stable += right
            window = judged(r, 0.3, 1.5)
            if window and all(h > 0 for _, h in window):
                steady = [cents(h, hz) for _, h in window]
                self.jump.append(max(abs(a - b) for a, b in zip(steady, steady[1:])))
        if hz >= 60:
            self.firstn += 1
            first = next(((t, h) for t, h in r if h > 0 and t >= onset), None)
            soon = first is not None and first[0] - onset <= 0.1
            self.first += soon
            self.firstright += soon and abs(cents(first[1], hz)) < 50

    def figures(self, label):
        if not self.steps:
            return {}
        return {
            f'{label}: median error, cents': statistics.median(self.abs) if self.abs else float('nan'),
            f'{label}, stable notes: 90th percentile, cents': pct(self.stable, 0.9),
            f'{label}: steps with a wrong note or octave, %': 100 * self.wrong / max(1, self.steps),
            f'{label}: steps with a reading, %': 100 * self.read / max(1, self.steps),
            f'{label}: first reading within 100 ms (B1 up), % files': 100 * self.first / max(1, self.firstn),
            f'{label}: ... and that first reading names the note, % files': 100 * self.firstright / max(1, self.firstn),
            f'{label}, stable notes: median of the largest step, cents': statistics.median(self.jump) if self.jump else float('nan'),
        }


# The clean notes the conditions group is made from (cond_CONDITION_NOTE).
condition_sources = {row[0].split('_', 2)[2] for row in rows if row[1] == 'conditions'}
conditions = {}


def score(method):
    f = {}
    stiff_err, stiff_files, stiff_ok = [], 0, 0
    sampled = {'sampled': Sampled(), 'banks': Sampled(), 'fretted': Sampled(), 'freepats': Sampled(), 'instruments': Sampled(),
               'conditions': Sampled()}
    per_condition = conditions[method] = {'clean': Sampled()}
    lead_steps = lead_read = alone_steps = alone_read = 0
    noisy_steps = noisy_read = noisy_wrong = 0
    quiet_steps = quiet_read = 0
    sec_steps = sec_named = sec_octave = 0
    strum_read = strum_out = 0
    seq = {'sequence': [0, 0, 0], 'bankseq': [0, 0, 0]}  # steps, named, wrong
    lags, settles, sharp = [], [], []
    bass_err, bass_first = [], []
    top = []
    for name, group, hz, onset, end, extra in rows:
        hz, onset, end = float(hz), float(onset), float(end)
        if not hz > 0:
            continue  # no truth measured
        r = readings(method, name)
        if group == 'stiff':
            stiff_files += 1
            steps = judged(r, onset + 0.15, end)
            errs = [cents(h, hz) for _, h in steps if h > 0]
            stiff_err += errs
            stiff_ok += len(errs) == len(steps) and all(abs(e) <= 1 for e in errs)
        elif group in sampled:
            sampled[group].add(r, name, hz, onset, end, float(extra))
            if group == 'conditions':
                condition = name.split('_')[1]
                per_condition.setdefault(condition, Sampled()).add(r, name, hz, onset, end, float(extra))
            elif name in condition_sources:
                per_condition['clean'].add(r, name, hz, onset, end, float(extra))
        elif group in seq:
            # Each note from 150 ms after it is plucked until the next: named
            # (within 50 cents of its key, the samples' tunings being a few
            # cents off), or a wrong note shown.
            for i, key in enumerate(float(x) for x in extra.split(',')):
                for _, h in judged(r, 0.6 * i + 0.15, 0.6 * i + 0.59):
                    seq[group][0] += 1
                    seq[group][1] += h > 0 and abs(cents(h, key)) < 50
                    seq[group][2] += h > 0 and abs(cents(h, key)) >= 50
        elif group == 'lead':
            steps = judged(r, 0, onset - 0.01)
            lead_steps += len(steps)
            lead_read += sum(h > 0 for _, h in steps)
        elif group == 'humalone':
            alone_steps += len(r)
            alone_read += sum(h > 0 for _, h in r)
        elif group == 'noisy':
            steps = judged(r, onset + 0.15, end)
            noisy_steps += len(steps)
            noisy_read += sum(h > 0 for _, h in steps)
            noisy_wrong += sum(h > 0 and abs(cents(h, hz)) > 50 for _, h in steps)
        elif group == 'quiet':
            steps = judged(r, onset + 0.15, end)
            quiet_steps += len(steps)
            quiet_read += sum(h > 0 for _, h in steps)
        elif group == 'second':
            steps = judged(r, onset + 0.15, end)
            sec_steps += len(steps)
            sec_named += sum(h > 0 and abs(cents(h, hz)) < 50 for _, h in steps)
            sec_octave += sum(h > 0 and abs(abs(cents(h, hz)) - 1200) < 50 for _, h in steps)
        elif group == 'strum':
            chord = [float(x) for x in extra.split(',')]
            for t, h in judged(r, onset, end):
                if h > 0:
                    strum_read += 1
                    strum_out += min(abs(cents(h, c)) for c in chord) > 2
        elif group == 'glide':
            glide = lambda t: -30 if t < 0.5 else (-30 + 15 * (t - 0.5) if t < 2.5 else 0)
            errs = [cents(h, hz) - glide(t) for t, h in judged(r, 0.9, 2.4) if h > 0]
            if errs:
                lags.append(-1000 * statistics.mean(errs) / 15)
            after = judged(r, 2.5, 3.5)
            bad = [t for t, h in after if h <= 0 or abs(cents(h, hz)) > 1]
            settles.append(1000 * (max(bad) + 0.01 - 2.5) if bad else 0)
        elif group == 'sharp':
            bad = [t for t, h in judged(r, 0, 1.0) if h <= 0 or abs(cents(h, hz)) > 1]
            sharp.append(1000 * (max(bad) + 0.01) if bad else 0)
        elif group == 'bass':
            errs = [abs(cents(h, hz)) for _, h in judged(r, onset + 0.4, end) if h > 0]
            bass_err += errs
            first = next((t for t, h in r if h > 0 and t >= onset), None)
            if name.startswith('bass_30'):
                bass_first.append(1000 * (first - onset) if first is not None else float('nan'))
        elif group == 'top':
            top += [abs(cents(h, hz)) for _, h in judged(r, 0.3, end) if h > 0]
    f['stiff: median signed error, cents'] = statistics.median(stiff_err) if stiff_err else float('nan')
    f['stiff: files with every step within +-1 cent'] = f'{stiff_ok}/{stiff_files}'
    f.update(sampled['sampled'].figures('sampled'))
    f['glide: lag, ms (worst of 3)'] = max(lags, key=abs) if lags else float('nan')
    f['glide: settled within +-1 cent after its end, ms (worst)'] = max(settles) if settles else float('nan')
    f['4 cents sharp start: within +-1 cent from, ms (worst)'] = max(sharp) if sharp else float('nan')
    f['hum/noise before a note: steps with a reading, %'] = 100 * lead_read / max(1, lead_steps)
    f['hum alone: steps with a reading, %'] = 100 * alone_read / max(1, alone_steps)
    f['noise 20/10 dB below: wrong note or octave, % steps'] = 100 * noisy_wrong / max(1, noisy_steps)
    f['noise 20/10 dB below: steps with a reading, %'] = 100 * noisy_read / max(1, noisy_steps)
    f['quiet plucks (-46, -66 dBFS): steps with a reading, %'] = 100 * quiet_read / max(1, quiet_steps)
    f['second string 20 dB below: plucked one named, % steps'] = 100 * sec_named / max(1, sec_steps)
    f['second string: wrong-octave steps'] = sec_octave
    f['strum: readings off every chord string by > 2 cents, %'] = 100 * strum_out / max(1, strum_read)
    for group, label in (('sequence', 'strings one after another'), ('bankseq', '... other banks and orders')):
        steps, named, wrong = seq[group]
        f[f'{label}: the note named, % steps'] = 100 * named / max(1, steps)
        f[f'{label}: a wrong note shown, % steps'] = 100 * wrong / max(1, steps)
    f['B0/E1 stiff bass: median error from 400 ms, cents'] = statistics.median(bass_err) if bass_err else float('nan')
    f['B0/E1 stiff bass: 90th percentile, cents'] = pct(bass_err, 0.9)
    f['B0: first reading, ms'] = max(bass_first) if bass_first else float('nan')
    f['sawtooth E5, sine C8: median error, cents'] = statistics.median(top) if top else float('nan')
    f.update(sampled['banks'].figures('other banks'))
    f.update(sampled['fretted'].figures('fretted, three strengths'))
    f.update(sampled['freepats'].figures('freepats through timidity'))
    f.update(sampled['instruments'].figures('other instruments'))
    f.update(sampled['conditions'].figures('conditions'))
    f['CPU per second of input, ms'] = 10 * float(cpu[method]) / seconds * 1000 / 1000
    return f


scores = {m: score(m) for m in methods}
print('| figure | ' + ' | '.join(methods) + ' |')
print('|---|' + '---|' * len(methods))
for key in scores[methods[0]]:
    cells = []
    for m in methods:
        v = scores[m][key]
        cells.append(v if isinstance(v, str) else ('-' if v != v else f'{v:.3f}' if abs(v) < 10 else f'{v:.1f}'))
    print(f'| {key} | ' + ' | '.join(cells) + ' |')

# Each condition apart, one compact cell a method: median error (cents) /
# steps with a wrong note or octave (%) / steps with a reading (%) / first
# reading within 100 ms (% files); "clean" is the same notes unconditioned.
if condition_sources:
    print()
    print('| condition: median error / wrong % / reading % / first within 100 ms % | ' + ' | '.join(methods) + ' |')
    print('|---|' + '---|' * len(methods))
    for condition in conditions[methods[0]]:
        cells = []
        for m in methods:
            g = conditions[m][condition].figures('c')
            if not g:  # (no such notes: the clean ones of a held-out run)
                cells.append('-')
                continue
            cells.append('{:.3f} / {:.2f} / {:.1f} / {:.1f}'.format(
                g['c: median error, cents'], g['c: steps with a wrong note or octave, %'],
                g['c: steps with a reading, %'], g['c: first reading within 100 ms (B1 up), % files']))
        print(f'| {condition} | ' + ' | '.join(cells) + ' |')
