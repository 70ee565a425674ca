#!/usr/bin/python3
"""Times the peer's SLA support steps on a mesh file (the mushroom of the support
benchmarks: velmora-make-mushroom OUT.stl), from the timestamps of its step lines in the
log at --loglevel 5. Prints one line: the support-point step, the support-tree step, the
two together (the support steps), and the pad step, in milliseconds.

usage: prusa_sla_supports.py MESH.stl"""
import datetime
import re
import subprocess
import sys
import tempfile

# The bed is made large enough for the 100 mm mushroom.
ARGUMENTS = ["--export-sla", "--printer-technology", "SLA", "--supports-enable",
             "--bed-shape", "0x0,200x0,200x200,0x200", "--display-width", "200", "--display-height", "200",
             "--center", "100,100", "--loglevel", "5"]
STEPS = ["Generating support points", "Generating support tree", "Generating pad", "Slicing supports"]
LINE = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+)\].*\[info\]\s+[\d.]+% (.*?) Resident memory")


def first_step_times(log):
    """The time of the first line of each step."""
    times = {}
    for line in log.splitlines():
        match = LINE.match(line)
        if match and match.group(2) in STEPS and match.group(2) not in times:
            times[match.group(2)] = datetime.datetime.strptime(match.group(1), "%Y-%m-%d %H:%M:%S.%f")
    return times


def milliseconds(times, start, end):
    return (times[end] - times[start]).total_seconds() * 1000


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run(["prusa-slicer"] + ARGUMENTS + ["-o", folder + "/out.sl1", sys.argv[1]],
                             capture_output=True, text=True)
    times = first_step_times(run.stdout + run.stderr)
    if run.returncode != 0 or len(times) != len(STEPS):
        sys.exit("prusa_sla_supports.py: the peer failed or logged no support steps")
    points = milliseconds(times, STEPS[0], STEPS[1])
    tree = milliseconds(times, STEPS[1], STEPS[2])
    pad = milliseconds(times, STEPS[2], STEPS[3])
    print(f"support_points_ms={points:.1f} support_tree_ms={tree:.1f} support_steps_ms={points + tree:.1f} "
          f"pad_ms={pad:.1f}")


if __name__ == "__main__":
    main()
