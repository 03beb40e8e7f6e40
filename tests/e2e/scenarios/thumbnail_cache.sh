# After a folder of pictures is shown, the desktop's shared thumbnail cache
# holds a thumbnail of each that other programs read (gdk-pixbuf here), named
# and labelled with the picture's URI and time, private to the user; a
# picture that cannot be decoded is recorded under fail/. A second start
# shows the thumbnails from the cache, and a picture changed since gets a new
# one.
source "$(dirname "$0")/../lib.sh"
e2e_begin
photos="$E2E_DIR/fixtures/my photos"
mkdir -p "$photos"
python3 - "$photos" <<'PY'
import struct, sys, zlib
def png(path, w, h, colour):
    rows = b"".join(b"\0" + bytes(colour) * w for _ in range(h))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
png(sys.argv[1] + "/sea #1.png", 1600, 1200, (20, 90, 200))
png(sys.argv[1] + "/forest 100%.png", 1200, 1600, (30, 160, 40))
open(sys.argv[1] + "/broken.jpg", "wb").write(b"\xff\xd8\xff\xe0" + b"\0" * 64)
# Saved a minute ago: the cache takes files that have rested.
import os, time
for name in os.listdir(sys.argv[1]):
    then = time.time() - 60
    os.utime(os.path.join(sys.argv[1], name), (then, then))
PY
cache=$XDG_CACHE_HOME/thumbnails
e2e_start "$photos"

# Checks every thumbnail: a valid PNG (every chunk's CRC), 512 on its longer
# side, Thumb::URI the picture's URI and Thumb::MTime its time, mode 0600.
check_cache() {
  python3 - "$photos" "$cache" "$("$DIZAD" --version | cut -d' ' -f2)" <<'PY'
import hashlib, os, struct, sys, urllib.parse, zlib
photos, cache, version = sys.argv[1], sys.argv[2], sys.argv[3]
def chunks(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, out = 8, []
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        assert struct.unpack(">I", data[at + 8 + n:at + 12 + n])[0] == zlib.crc32(kind + body), path
        out.append((kind, body))
        at += 12 + n
    return out
def uri(name):
    return "file://" + urllib.parse.quote(os.path.join(photos, name))
for name, folder in (("sea #1.png", "x-large"), ("forest 100%.png", "x-large"),
                     ("broken.jpg", "fail/dizad-" + version)):
    md5 = hashlib.md5(uri(name).encode()).hexdigest()
    path = os.path.join(cache, folder, md5 + ".png")
    assert os.stat(path).st_mode & 0o777 == 0o600, path
    found = chunks(path)
    text = dict(body.split(b"\0", 1) for kind, body in found if kind == b"tEXt")
    assert text[b"Thumb::URI"] == uri(name).encode(), (text, uri(name))
    mtime = int(os.stat(os.path.join(photos, name)).st_mtime)
    assert int(text[b"Thumb::MTime"]) == mtime, (text, mtime)
    if folder == "x-large":
        w, h = struct.unpack(">II", found[0][1][:8])
        assert max(w, h) == 512, (w, h)
assert oct(os.stat(cache).st_mode & 0o777) == "0o700"
PY
}
thumbs_made() { [ "$(ls "$cache/x-large" 2>/dev/null | wc -l)" -eq 2 ] && [ -d "$cache/fail" ]; }
e2e_check "showing the pictures fills the shared cache" e2e_wait thumbs_made
e2e_check "the thumbnails are valid, labelled with their picture" check_cache
for f in "$cache"/x-large/*.png; do
  e2e_check "gdk-pixbuf reads $(basename "$f")" gdk-pixbuf-csource --raw "$f" >/dev/null
done
e2e_check "the pictures show" e2e_wait e2e_drawn 15 135 840 201
e2e_check "and have settled" e2e_settled 15 135 840 201
shown=$(e2e_grab shown 15 135 840 201)
e2e_stop

# The second start shows them from the cache: the same picture on screen.
e2e_start "$photos"
e2e_check "the second start shows the same thumbnails" e2e_wait_same "$shown" 15 135 840 201
e2e_stop

# A picture edited since (another colour, a later time) gets a new thumbnail.
python3 - "$photos" <<'PY'
import os, struct, sys, zlib
path = sys.argv[1] + "/sea #1.png"
rows = b"".join(b"\0" + bytes((200, 40, 30)) * 1600 for _ in range(1200))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1600, 1200, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
# Edited later than the first version, and rested since.
then = os.stat(sys.argv[1] + "/forest 100%.png").st_mtime + 30
os.utime(path, (then, then))
PY
e2e_start "$photos"
e2e_check "the edited picture shows anew" e2e_wait_differ "$shown" 15 135 840 201
e2e_check "its thumbnail is remade" e2e_wait check_cache
e2e_stop
