#!/usr/bin/env python3
"""Opening a folder in a fresh process, measured from outside the program.

Starts COMMAND FOLDER on a private Xvfb and session bus (as on a desktop,
where both are there before any program starts) with an empty home, and
watches the
process's processor time in /proc: the folder has settled at the last moment
the process used processor time before a full second without any (a clock
tick is 10 ms). Prints that moment, the processor time used until then and
the resident memory, as the median of RUNS runs, each in a fresh process,
after one run that is not counted.
This is how a user sees it: start-up, listing, layout and every background
pass together, so it also measures other file browsers the same way.
It also prints when the program's first window was mapped on the display
and when something was first drawn into it ("shown"), both read from the X
server (DAMAGE extension), so the same for any program; and for dizad when
its window first painted (DIZAD_TRACE_START=1 makes dizad print the moment
its paint handler ran on standard error, a little before the picture
reaches the display).

  bench/cold_open.py FOLDER [COMMAND ...]   (default command: build/dizad)
  RUNS=3 bench/cold_open.py /tmp/dizad-bench/entries-10000
  bench/cold_open.py /tmp/dizad-bench/entries-10000 pcmanfm-qt

The fixtures are the ones bench_folder_open makes (DIZAD_BENCH_DIR, default
/tmp/dizad-bench).
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

QUIET_S = 1.0  # a settled process uses no processor time for this long
LIMIT_S = 120.0
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def start_xvfb():
    for display in range(140, 200):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1600x1000x24",
                                 "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return xvfb, f":{display}"
            if xvfb.poll() is not None:
                break
            time.sleep(0.02)
        xvfb.kill()
    sys.exit("cold_open: no Xvfb display could be started")


def start_bus():
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        bus.kill()
        sys.exit("cold_open: no session bus could be started")
    return bus, address


class MapWatch:
    """Notes the moment the first ordinary (not override-redirect) window is
    mapped on the display, and the first moment after that something is drawn
    inside it, from a thread that reads the X server's events. Drawing is seen
    through a DAMAGE object on the root window, which reports every rectangle
    drawn on the screen (no window manager or compositor runs here). Qt's
    windows have no background the server paints at mapping, so the first
    rectangle drawn inside the window is the program's first frame."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
    DAMAGE_REPORT_RAW_RECTANGLES = 0

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        uint = ctypes.c_uint
        self.x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(uint), ctypes.POINTER(uint),
                                        ctypes.POINTER(uint), ctypes.POINTER(uint)]
        # The socket can appear a moment before the server answers on it.
        deadline = time.monotonic() + 5
        self.dpy = self.x.XOpenDisplay(display.encode())
        while not self.dpy and time.monotonic() < deadline:
            time.sleep(0.05)
            self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit("cold_open: cannot open the display to watch it")
        root = self.x.XDefaultRootWindow(self.dpy)
        self.x.XSelectInput(self.dpy, root, self.SUBSTRUCTURE_NOTIFY_MASK)
        self.damage_event = None
        name = ctypes.util.find_library("Xdamage")
        if name:
            damage = ctypes.CDLL(name)
            damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                     ctypes.POINTER(ctypes.c_int)]
            damage.XDamageCreate.restype = ctypes.c_ulong
            damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
            event_base, error_base = ctypes.c_int(), ctypes.c_int()
            if damage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base),
                                            ctypes.byref(error_base)):
                damage.XDamageCreate(self.dpy, root, self.DAMAGE_REPORT_RAW_RECTANGLES)
                self.damage_event = event_base.value  # XDamageNotify
        self.x.XSync(self.dpy, 1)
        self.mapped = None
        self.shown = None
        self.window = None  # (x, y, width, height) of the mapped window
        self.stop = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def geometry(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x),
                                   ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                   ctypes.byref(border), ctypes.byref(depth)):
            return None
        return (x.value, y.value, w.value, h.value)

    def inside_window(self, raw):
        # XDamageNotifyEvent.area: x, y (short), width, height (unsigned short)
        x = int.from_bytes(raw[64:66], "little", signed=True)
        y = int.from_bytes(raw[66:68], "little", signed=True)
        w = int.from_bytes(raw[68:70], "little")
        h = int.from_bytes(raw[70:72], "little")
        wx, wy, ww, wh = self.window
        return w > 0 and h > 0 and x < wx + ww and wx < x + w and y < wy + wh and wy < y + h

    def run(self):
        event = ctypes.create_string_buffer(192)  # XEvent
        fd = self.x.XConnectionNumber(self.dpy)
        while not self.stop:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, event)
                now = time.monotonic()
                kind = int.from_bytes(event.raw[0:4], "little")
                if kind == self.MAP_NOTIFY and self.mapped is None:
                    override = int.from_bytes(event.raw[48:52], "little")  # XMapEvent
                    if not override:
                        self.mapped = now
                        self.window = self.geometry(int.from_bytes(event.raw[40:48], "little"))
                elif (kind == self.damage_event and self.window and self.shown is None
                      and self.inside_window(event.raw)):
                    self.shown = now
            select.select([fd], [], [], 0.05)

    def close(self):
        self.stop = True
        self.thread.join()
        self.x.XCloseDisplay(self.dpy)


def first_paint_ms(errors, begin):
    errors.seek(0)
    for line in errors:
        if line.startswith("dizad: first paint at "):
            return (float(line.split()[-1]) - begin) * 1000.0
    return float("nan")


def measure(command, folder, display, bus):
    home = tempfile.mkdtemp(prefix="cold-open-home-")
    env = dict(os.environ, DIZAD_TRACE_START="1", DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_RUNTIME_DIR=home)
    env.pop("QT_QPA_PLATFORM", None)
    os.chmod(home, 0o700)
    errors = tempfile.TemporaryFile(mode="w+")
    watch = MapWatch(display)
    begin = time.monotonic()
    proc = subprocess.Popen(command + [folder], env=env, stdout=subprocess.DEVNULL,
                            stderr=errors)
    try:
        last_cpu = 0.0
        last_change = begin
        while True:
            time.sleep(0.005)
            now = time.monotonic()
            if proc.poll() is not None:
                sys.exit(f"cold_open: {command[0]} ended early ({proc.returncode})")
            cpu = cpu_seconds(proc.pid)
            if cpu > last_cpu:
                last_cpu, last_change = cpu, now
            elif now - last_change >= QUIET_S:
                mapped = (watch.mapped - begin) * 1000.0 if watch.mapped else float("nan")
                shown = (watch.shown - begin) * 1000.0 if watch.shown else float("nan")
                return ((last_change - begin) * 1000.0, last_cpu * 1000.0, resident_mib(proc.pid),
                        first_paint_ms(errors, begin), mapped, shown)
            if now - begin > LIMIT_S:
                sys.exit(f"cold_open: {command[0]} did not settle in {LIMIT_S:.0f} s")
    finally:
        watch.close()
        proc.kill()
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = os.path.abspath(sys.argv[1])
    command = sys.argv[2:] or [os.path.abspath("build/dizad")]
    runs = int(os.environ.get("RUNS", "3"))
    xvfb, display = start_xvfb()
    bus, address = start_bus()
    try:
        # One run first, not counted: it starts the desktop services the
        # program asks the bus for (volume monitors), which a desktop has
        # running before any program starts.
        measure(command, folder, display, address)
        results = []
        for run in range(runs):
            settled, cpu, rss, paint, mapped, shown = measure(command, folder, display, address)
            print(f"  run {run + 1}: window mapped {mapped:.0f} ms, shown {shown:.0f} ms, "
                  f"first paint {paint:.0f} ms, "
                  f"settled {settled:.0f} ms, processor {cpu:.0f} ms, resident {rss:.1f} MiB",
                  flush=True)
            results.append((settled, cpu, rss, paint, mapped, shown))
        med = [statistics.median(r[i] for r in results) for i in range(6)]
        print(f"{os.path.basename(command[0])} {folder}, median of {runs}: window mapped "
              f"{med[4]:.0f} ms, shown {med[5]:.0f} ms, first paint {med[3]:.0f} ms, "
              f"settled {med[0]:.0f} ms, "
              f"processor {med[1]:.0f} ms, resident {med[2]:.1f} MiB")
    finally:
        # Asked to end, Xvfb removes its socket and lock, so that runs do
        # not use up the display numbers.
        for process in (bus, xvfb):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


if __name__ == "__main__":
    main()
