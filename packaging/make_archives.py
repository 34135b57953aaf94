"""Writes the release archives of one platform's bundle (./run package).

    make_archives.py SOURCE DIST PLATFORM OUT

SOURCE is the source tree, DIST the installed bundle (dist/<PLATFORM>), OUT the folder of the
archives (dist/packages). PLATFORM is linux, win32 or win64. Two archives come out, each with one
folder norlen-<version>-<suffix>/ at its top:

    norlen-<version>-<suffix>.tar.gz | .zip        the bundle without debug/, the bindings with
                                                   their samples, docs/, README.md, CHANGELOG.md
    norlen-<version>-<suffix>-debug.tar.gz | .zip  debug/ alone, which unpacks into the same
                                                   folder, beside bin/ and lib/

The archive's README.md is packaging/README.<family>.md with its fields filled in: {version},
{name} (the top folder), {cc} (the C compiler of the platform) and {sample} (the C sample of
the project's README, so that the sample a user reads is the one the tests build)."""

import io
import os
import re
import sys
import tarfile
import time
import zipfile

# Platform: archive suffix, archive kind, README family, C compiler named in the README.
PLATFORMS = {
    "linux": ("linux-x86_64", "tar.gz", "linux", "cc"),
    "win32": ("win32", "zip", "windows", "i686-w64-mingw32-gcc"),
    "win64": ("win64", "zip", "win64", "x86_64-w64-mingw32-gcc"),
}

# What each binding ships: the module a client uses and its sample; its tests stay behind.
BINDING_FILES = [
    "bindings/python/pyproject.toml",
    "bindings/python/norlen/__init__.py",
    "bindings/python/norlen/client.py",
    "bindings/python/norlen/native.py",
    "bindings/python/sample.py",
    "bindings/dotnet/Norlen.cs",
    "bindings/dotnet/Sample.cs",
    "bindings/pascal/Norlen.pas",
    "bindings/pascal/Sample.pas",
    "bindings/vba/Norlen.bas",
    "bindings/vba/Sample.bas",
]


def read_version(source):
    with open(os.path.join(source, "VERSION")) as f:
        return f.read().strip()


def archive_name(version, platform, debug=False):
    suffix, kind, _, _ = PLATFORMS[platform]
    return "norlen-%s-%s%s.%s" % (version, suffix, "-debug" if debug else "", kind)


def readme_sample(source):
    """The first C block of the project's README."""
    with open(os.path.join(source, "README.md")) as f:
        match = re.search(r"```c\n(.*?)```", f.read(), re.S)
    if not match:
        sys.exit("make_archives: the project's README has no C sample")
    return match.group(1)


def archive_readme(source, version, platform, top):
    _, _, family, cc = PLATFORMS[platform]
    with open(os.path.join(source, "packaging", "README.%s.md" % family)) as f:
        template = f.read()
    fields = {"version": version, "name": top, "cc": cc, "sample": readme_sample(source)}
    return re.sub(r"\{(version|name|cc|sample)\}", lambda m: fields[m.group(1)], template)


def bundle_files(dist):
    """(archive path, file) for every file and link of the bundle, debug/ apart."""
    main, debug = [], []
    for folder, dirs, files in os.walk(dist):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, dist).replace(os.sep, "/")
            (debug if relative.startswith("debug/") else main).append((relative, path))
    return main, debug


def write_tar(path, top, entries, texts):
    with tarfile.open(path, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for relative, source in entries:
            tar.add(source, arcname="%s/%s" % (top, relative), recursive=False)
        for relative, text in texts:
            data = text.encode()
            info = tarfile.TarInfo("%s/%s" % (top, relative))
            info.size = len(data)
            info.mode = 0o644
            info.mtime = int(time.time())
            tar.addfile(info, io.BytesIO(data))


def write_zip(path, top, entries, texts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for relative, source in entries:
            if os.path.islink(source):
                sys.exit("make_archives: %s is a link, which a zip cannot hold" % source)
            archive.write(source, "%s/%s" % (top, relative))
        for relative, text in texts:
            archive.writestr("%s/%s" % (top, relative), text)


def main(argv):
    if len(argv) != 5 or argv[3] not in PLATFORMS:
        sys.exit("usage: make_archives.py SOURCE DIST linux|win32|win64 OUT")
    source, dist, platform, out = argv[1:]
    version = read_version(source)
    top = "norlen-%s-%s" % (version, PLATFORMS[platform][0])
    main_files, debug_files = bundle_files(dist)
    if not main_files or not debug_files:
        sys.exit("make_archives: %s holds no bundle with debug files" % dist)
    docs = os.path.join(source, "docs")
    extra = [(rel, os.path.join(source, rel)) for rel in BINDING_FILES]
    extra += [("docs/" + name, os.path.join(docs, name)) for name in sorted(os.listdir(docs))]
    extra.append(("CHANGELOG.md", os.path.join(source, "CHANGELOG.md")))
    texts = [("README.md", archive_readme(source, version, platform, top))]
    write = write_tar if PLATFORMS[platform][1] == "tar.gz" else write_zip
    os.makedirs(out, exist_ok=True)
    for debug, entries, extra_texts in ((False, main_files + extra, texts),
                                        (True, debug_files, [])):
        path = os.path.join(out, archive_name(version, platform, debug))
        write(path + ".part", top, entries, extra_texts)
        os.replace(path + ".part", path)
        print("wrote %s (%d files)" % (path, len(entries) + len(extra_texts)))


if __name__ == "__main__":
    main(sys.argv)
