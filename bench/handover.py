#!/usr/bin/env python3
"""A second start handing over to the running window, and a restored session
of many tabs against one, measured from outside the program.

1. Hand-over: with `dizad FOLDER` running on a private Xvfb and session bus,
   `dizad OTHER` is started RUNS times; each hands OTHER to the running
   window and ends. Prints the wall time of those starts (median, worst)
   next to `dizad --version` (the floor of starting the process at all).
2. Restored session: a saved session of 1 tab and of 10 tabs (each a folder
   of FILES files, the last one shown) is restored by `dizad` without
   arguments; prints the moment it settled (as bench/cold_open.py: the last
   processor use before a quiet second) and the processor time, median of
   RUNS. Hidden tabs are not read until shown, so 10 should cost what 1 does.

  bench/handover.py                 (build/dizad)
  RUNS=20 FILES=5000 bench/handover.py path/to/dizad
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cold_open  # noqa: E402  (Xvfb, bus and processor-time helpers)


def environment(display, bus, home):
    env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus, HOME=home,
               XDG_CONFIG_HOME=f"{home}/.config", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_DATA_HOME=f"{home}/.local/share", XDG_RUNTIME_DIR=home)
    env.pop("QT_QPA_PLATFORM", None)
    return env


def name_owned(env):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                          "--object-path", "/org/freedesktop/DBus", "--method",
                          "org.freedesktop.DBus.NameHasOwner", "org.dizad.Dizad"],
                         env=env, capture_output=True, text=True)
    return "true" in out.stdout


def timed(command, env):
    begin = time.monotonic()
    result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.exit(f"handover: {command} ended with {result.returncode}")
    return (time.monotonic() - begin) * 1000.0


def handover(dizad, scratch, display, bus, runs):
    home = tempfile.mkdtemp(prefix="handover-home-", dir=scratch)
    os.chmod(home, 0o700)
    env = environment(display, bus, home)
    first, other = f"{scratch}/first", f"{scratch}/other"
    os.makedirs(first, exist_ok=True)
    os.makedirs(other, exist_ok=True)
    primary = subprocess.Popen([dizad, first], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 30
        while not name_owned(env):
            if time.monotonic() > deadline or primary.poll() is not None:
                sys.exit("handover: the first window did not claim its name")
            time.sleep(0.05)
        floor = [timed([dizad, "--version"], env) for _ in range(runs)]
        starts = [timed([dizad, other], env) for _ in range(runs)]
        print(f"dizad --version: median {statistics.median(floor):.1f} ms, "
              f"worst {max(floor):.1f} ms")
        print(f"second start handing over: median {statistics.median(starts):.1f} ms, "
              f"worst {max(starts):.1f} ms (goal: at most 100 ms)")
    finally:
        primary.terminate()
        primary.wait()


def session(dizad, scratch, display, bus, tabs, files, runs):
    folders = []
    for t in range(tabs):
        folder = f"{scratch}/tab-{t}"
        if not os.path.isdir(folder):
            os.makedirs(folder)
            for i in range(files):
                open(f"{folder}/file-{i:05}.txt", "w").close()
        folders.append(folder)
    results = []
    for _ in range(runs + 1):
        home = tempfile.mkdtemp(prefix="session-home-", dir=scratch)
        os.chmod(home, 0o700)
        os.makedirs(f"{home}/.config/dizad")
        with open(f"{home}/.config/dizad/session.ini", "w") as f:
            f.write("[Window]\nX=0\nY=0\nWidth=1185\nHeight=654\nMaximized=false\n\n")
            f.write(f"[Tabs]\nCount={tabs}\nActive={tabs - 1}\n")
            for i, folder in enumerate(folders):
                f.write(f"Tab{i + 1}=file://{urllib.parse.quote(folder)}\n")
        env = environment(display, bus, home)
        begin = time.monotonic()
        proc = subprocess.Popen([dizad], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            last_cpu, last_change = 0.0, begin
            while True:
                time.sleep(0.005)
                now = time.monotonic()
                cpu = cold_open.cpu_seconds(proc.pid)
                if cpu > last_cpu:
                    last_cpu, last_change = cpu, now
                elif now - last_change >= cold_open.QUIET_S:
                    results.append(((last_change - begin) * 1000.0, last_cpu * 1000.0))
                    break
        finally:
            proc.terminate()
            proc.wait()
            shutil.rmtree(home, ignore_errors=True)
    results = results[1:]  # the first run starts the bus's services
    settled = statistics.median(r[0] for r in results)
    cpu = statistics.median(r[1] for r in results)
    print(f"restored session of {tabs:2} tab(s) of {files} files: settled {settled:.0f} ms, "
          f"processor {cpu:.0f} ms (median of {runs})")


def main():
    dizad = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dizad")
    runs = int(os.environ.get("RUNS", "10"))
    files = int(os.environ.get("FILES", "2000"))
    scratch = tempfile.mkdtemp(prefix="dizad-handover-")
    xvfb, display = cold_open.start_xvfb()
    bus, address = cold_open.start_bus()
    try:
        handover(dizad, scratch, display, address, runs)
        session_runs = max(3, runs // 3)
        session(dizad, scratch, display, address, 1, files, session_runs)
        session(dizad, scratch, display, address, 10, files, session_runs)
    finally:
        for process in (bus, xvfb):
            process.kill()
            process.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
