"""The installed bundle (--bundle, dist/<platform>'s layout) as a client meets it: read, linked
against and run. Each test is one ctest test (bundle_<check>); the build installs the bundle
first (bundle_install) and says which platform's tests run (tests/bundle/CMakeLists.txt)."""
import glob
import os
import pathlib
import re
import shlex
import shutil

import pytest

from conftest import ROOT, ok

CLIENT_SOURCE = ROOT / "tests" / "bundle" / "import_client.c"
# An export table's rows as objdump -p prints them ("[   3] QZMInit").
EXPORT_TABLE = re.compile(r"\[Ordinal/Name Pointer\] Table\n((?:[ \t]+\[ *[0-9]+\] [^\n]+\n)*)")


@pytest.fixture(scope="module")
def bundle(settings):
    return pathlib.Path(settings["bundle"])


@pytest.fixture(scope="module")
def platform(settings):
    return settings["platform"]


@pytest.fixture(scope="module")
def readme():
    return (ROOT / "README.md").read_text(encoding="utf-8")


def same(expected, actual, what):
    """Fails unless the lists hold the same items, as often each, in any order."""
    assert sorted(expected) == sorted(actual), (
        f"{what}:\n  missing: {sorted(set(expected) - set(actual))}\n"
        f"  not expected: {sorted(set(actual) - set(expected))}")


def dlls_beside_programs(bundle, folder):
    """The bundle's DLLs copied into folder, where Windows looks first for a program's."""
    for dll in glob.glob(str(bundle / "bin" / "*.dll")):
        shutil.copy(dll, folder)


def exports(objdump, module, cwd):
    """The names the DLL exports."""
    table = EXPORT_TABLE.search(ok([objdump, "-p", module], cwd).out)
    assert table, f"{module}: no export table"
    return [row[2:] for row in re.findall(r"\] [^\n]+", table.group(1))]


def imports(objdump_text, dll):
    """The names a module imports from the DLL named dll, from its objdump -p."""
    block = re.search(f"DLL Name: {re.escape(dll)}\n[^\n]*\n"
                      r"((?:[ \t]+[0-9a-f]+[ \t]+[0-9]+ +[^\n]+\n)*)", objdump_text)
    assert block, f"no imports from {dll}"
    return re.findall("[0-9]+  ([^\n]+)", block.group(1))


def def_names(path):
    """The names of an export list as written (QZMInit@16), an alias by its exported name."""
    lines = re.findall(r"^[ \t]+[A-Za-z_?][^\n]*", pathlib.Path(path).read_text(), re.M)
    return sorted(re.sub(" = .*$", "", line.strip()) for line in lines)


def test_readme_lists_exactly_the_bundles_files(bundle, platform, readme):
    # The lines of the README's text blocks that begin with dist/<platform>/.
    blocks = "".join(re.findall("```text\n[^`]*```", readme))
    listed = re.findall(f"\ndist/{platform}/([^ \n]+)", blocks)
    files = [str(path.relative_to(bundle)) for path in bundle.rglob("*")
             if path.is_symlink() or not path.is_dir()]
    same(files, listed, f"the README's list of dist/{platform} against the bundle")


def test_readme_client_builds_and_runs_by_the_readmes_commands(bundle, platform, readme,
                                                               emulator, work_dir):
    # The sample is the README's first C block; the commands are the shell block that follows
    # the line "<!-- client <platform> -->". They run as written, in a folder where
    # dist/<platform> is the bundle; under Wine, "wine" is the tests' own launcher.
    sample = re.search("```c\n([^`]*)```", readme)
    assert sample, "the README has no C sample"
    (work_dir / "client.c").write_text(sample.group(1))
    commands = re.search(f"<!-- client {platform} -->\n```sh\n([^`]*)```", readme)
    assert commands, f"the README has no commands for the client on {platform}"
    (work_dir / "dist").mkdir()
    (work_dir / "dist" / platform).symlink_to(bundle)
    path = os.environ["PATH"]
    if emulator:
        launcher = work_dir / "launcher"
        launcher.mkdir()
        (launcher / "wine").write_text(f"#!/bin/sh\nPATH='{path}' exec '{emulator[0]}' \"$@\"\n")
        (launcher / "wine").chmod(0o700)
        path = f"{launcher}:{path}"
    out = ok(["bash", "-euo", "pipefail", "-c", commands.group(1)], work_dir,
             env={"PATH": path, "LD_LIBRARY_PATH": None}).out
    assert re.search("DEMO/ALPHA = [0-9]+", out), "no record printed"
    assert "answer: 5 records" in out, "no answer printed"
    assert list((work_dir / "Log").glob("*")), "no log in the folder Log beside the client"


def test_norlen_imports_the_vendor_classes_by_the_makers_names(bundle, settings, work_dir):
    # The maker's libraries are built with its compiler: Norlen.dll must import their classes
    # under that compiler's names, exactly those, and every stand-in must export them. The
    # names are what clang emits for the declarations in the maker's ABI, compiled here afresh.
    src = ROOT / "src"
    ok([settings["clang"], "--target=i686-pc-windows-msvc", "-std=c++17", "-O0",
        "-ffreestanding", "-fno-exceptions", f"-I{src}", f"-I{src}/platform/plexom",
        f"-I{src}/platform/vurer", "-c", src / "platform/vendor/vendor_calls.cpp", "-o",
        "calls.obj"], work_dir)
    decorated = re.findall(r"__imp_([^\n ]+)", ok([settings["llvm-objdump"], "-r", "calls.obj"],
                                                 work_dir).out)
    expected = {"VURer": [name for name in decorated if "CRKLog@@" in name],
                "Plexom": [name for name in decorated if "CRKLog@@" not in name]}
    objdump = settings["objdump"]
    norlen = ok([objdump, "-p", bundle / "bin" / "Norlen.dll"], work_dir).out
    ours = re.search("[0-9]+  (_Z[^\n]+)", norlen)
    assert not ours, f"Norlen.dll imports a name of our compiler's: {ours and ours.group(1)}"
    for dll, names in expected.items():
        same(names, imports(norlen, f"{dll}.dll"), f"Norlen.dll's imports from {dll}.dll")
        # Our stand-ins, and the doubles built with the maker's compiler where the bundle has
        # them.
        standins = [path for path in (bundle / "bin" / f"{dll}.dll", bundle / "msvc" / f"{dll}.dll")
                    if path.exists()]
        assert standins
        for standin in standins:
            exported = exports(objdump, standin, work_dir)
            missing = [name for name in names if name not in exported]
            assert not missing, f"{standin} does not export {missing}"


@pytest.mark.parametrize("library, def_file", [
    ("libNorlen.dll.a", "norlen"), ("Norlen.lib", "norlen"), ("libPlexom.dll.a", "plexom"),
    ("libVURer.dll.a", "vurer")])
def test_import_library_and_dll_hold_exactly_the_export_list(bundle, settings, work_dir,
                                                             library, def_file):
    # The stand-ins' lists are made by the build: their control functions, then the classes'
    # members under the maker's decorated names.
    defs = {"norlen": ROOT / "src" / "api" / "norlen.def", "plexom": settings["plexom-def"],
            "vurer": settings["vurer-def"]}
    names = def_names(defs[def_file])
    stem = re.sub(r"^lib", "", re.sub(r"\.(dll\.a|lib)$", "", library))
    # Symbols: __imp__NAME and _NAME for each name (the i386 underscore before it; a decorated
    # name, ?..., has none), and the import descriptor's three.
    symbols = ok([settings["nm"], "--defined-only", "--format=just-symbols",
                  bundle / "lib" / library], work_dir).out.splitlines()
    imported, others = [], []
    for symbol in symbols:
        if not symbol or re.search(r":$|^\.idata\$[0-9]$", symbol):  # member names, sections
            continue
        match = re.fullmatch(r"__imp_(\?.+|_.+)", symbol)
        if match:
            imported.append(re.sub("^_", "", match.group(1)))
        elif not (re.fullmatch(r"\?.+|_.+", symbol) and re.sub("^_", "", symbol) in names):
            others.append(symbol)
    same(names, imported, f"{library} against {def_file}.def")
    # The thunk list's end is named with a DEL before it, as in MSVC's import libraries.
    same([f"\x7f{stem}_NULL_THUNK_DATA", f"__IMPORT_DESCRIPTOR_{stem}",
          "__NULL_IMPORT_DESCRIPTOR"], others, f"{library}: symbols besides the imports")
    members = set(ok([settings["ar"], "t", bundle / "lib" / library], work_dir).out.split("\n"))
    same([f"{stem}.dll"], members - {""}, f"{library}: member names")
    # The DLL exports the same names, the __stdcall ones without their @N.
    plain = [re.sub(r"^([A-Za-z_][A-Za-z0-9_]*)@[0-9]+$", r"\1", name) for name in names]
    same(plain, exports(settings["objdump"], bundle / "bin" / f"{stem}.dll", work_dir),
         f"{stem}.dll's exports against {def_file}.def")


def test_msvc_client_linked_by_lld_link_runs_beside_both_sets_of_libraries(bundle, settings,
                                                                          emulator, work_dir):
    # No Windows SDK and no MSVC run time are here: msvc_sdk/windows.h declares the few Win32
    # calls, kernel32.def and user32.def give their import libraries, and the client brings its
    # own entry point. The link itself takes lld-link's defaults (/SAFESEH among them).
    here = ROOT / "tests" / "bundle"
    for system in ("kernel32", "user32"):
        ok([settings["dlltool"], "-m", "i386", "-k", "-d", here / f"{system}.def", "-l",
            f"{system}.lib"], work_dir)
    ok([settings["clang"], "--target=i686-pc-windows-msvc", "-ffreestanding", "-fno-autolink",
        "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", f"-I{here}/msvc_sdk",
        f"-I{bundle}/include", "-c", CLIENT_SOURCE, "-o", "client.obj"], work_dir)
    ok([settings["lld-link"], "/out:client.exe", "client.obj", bundle / "lib" / "Norlen.lib",
        "kernel32.lib", "user32.lib"], work_dir)
    dlls_beside_programs(bundle, work_dir)
    ok([*emulator, "client.exe"], work_dir)
    # msvc/'s files in place of bin/Plexom.dll and bin/VURer.dll, as a user replaces them.
    msvc = work_dir / "msvc"
    msvc.mkdir()
    for path in [work_dir / "client.exe", bundle / "bin" / "Norlen.dll",
                 *glob.glob(str(bundle / "msvc" / "*.dll"))]:
        shutil.copy(path, msvc)
    ok([*emulator, "msvc/client.exe"], work_dir)


def test_mingw_client_links_the_import_library_and_runs(bundle, settings, emulator, work_dir):
    ok([settings["cc"], "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-o",
        "client.exe", CLIENT_SOURCE, f"-I{bundle}/include", f"-L{bundle}/lib", "-lNorlen"],
       work_dir)
    dlls_beside_programs(bundle, work_dir)
    ok([*emulator, "client.exe"], work_dir)


def test_programs_are_stripped_and_gdb_finds_their_debug_files(bundle, settings, work_dir):
    objdump = settings["objdump"]
    # Every program and library the bundle ships: on Linux the real files, not their links.
    if settings["platform"] == "linux":
        candidates = [*(bundle / "bin").glob("*"), *(bundle / "lib").glob("*.so*")]
        library = pathlib.Path("lib") / f"libnorlen.so.{settings['bundle-version']}"
    else:
        candidates = [*(bundle / "bin").glob("*.dll"), *(bundle / "bin").glob("*.exe")]
        library = pathlib.Path("bin") / "Norlen.dll"
    shipped = sorted(path.relative_to(bundle) for path in candidates if not path.is_symlink())
    assert library in shipped, f"the bundle has no {library}: {shipped}"
    for path in shipped:
        assert ".debug_" not in ok([objdump, "-h", bundle / path], work_dir).out, \
            f"{path} still holds debug information"
        ok([objdump, "-s", "-j", ".gnu_debuglink", bundle / path], work_dir)
        assert (bundle / "debug" / f"{path.name}.debug").exists(), f"{path} has no debug file"
    # gdb looks for the linked name beside the file or in .debug beside it, and takes the file
    # only when its checksum matches.
    (work_dir / library.parent / ".debug").mkdir(parents=True)
    shutil.copy(bundle / library, work_dir / library.parent)
    shutil.copy(bundle / "debug" / f"{library.name}.debug", work_dir / library.parent / ".debug")
    out = ok([settings["gdb"], "-nx", "-batch", "-ex", "info line QZMInit", library],
             work_dir).out
    assert re.search(r'Line [0-9]+ of "[^"]*lifecycle\.cpp"', out), \
        f"gdb found no line information for QZMInit:\n{out}"


def test_every_dll_carries_the_version_resource(bundle, settings, emulator, work_dir):
    version = settings["bundle-version"]
    checker = shutil.copy(settings["version-check"], work_dir)
    dlls_beside_programs(bundle, work_dir)
    # The libraries built the maker's way, and their cores, read where they are.
    shutil.copytree(bundle / "msvc", work_dir / "msvc")
    dlls = [path.name for path in (bundle / "bin").glob("*.dll")]
    dlls += [f"msvc/{path.name}" for path in (bundle / "msvc").glob("*.dll")]
    assert dlls
    for dll in dlls:
        ok([*emulator, os.path.basename(checker), dll, version], work_dir)


def test_cmake_client_finds_the_package_and_runs(bundle, settings, work_dir):
    (work_dir / "src").mkdir()
    (work_dir / "src" / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(client C)\n"
        f"find_package(Norlen {settings['bundle-version']} REQUIRED CONFIG)\n"
        f"add_executable(client {CLIENT_SOURCE})\n"
        "target_link_libraries(client PRIVATE Norlen::norlen)\n")
    cmake = settings["cmake"]
    ok([cmake, "-S", "src", "-B", "build", "-G", settings["generator"],
        f"-DCMAKE_C_COMPILER={settings['cc']}", f"-DCMAKE_PREFIX_PATH={bundle}"], work_dir)
    ok([cmake, "--build", "build"], work_dir)
    ok(["build/client"], work_dir, env={"LD_LIBRARY_PATH": None})


def test_pkgconfig_client_builds_with_its_flags_and_runs(bundle, settings, work_dir):
    flags = ok([settings["pkg-config"], "--cflags", "--libs", "norlen"], work_dir,
               env={"PKG_CONFIG_PATH": bundle / "lib" / "pkgconfig"}).out
    ok([settings["cc"], "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-o", "client",
        CLIENT_SOURCE, *shlex.split(flags)], work_dir)
    ok(["./client"], work_dir, env={"LD_LIBRARY_PATH": bundle / "lib"})


def test_libraries_have_versioned_sonames_and_monitor_runs_without_a_library_path(bundle,
                                                                                 work_dir):
    for library in ("norlen", "win32msg"):
        out = ok(["objdump", "-p", bundle / "lib" / f"lib{library}.so"], work_dir).out
        assert re.search(f"SONAME +lib{library}\\.so\\.1\n", out), out
    # A copy runs, since the monitor writes its log beside itself.
    for folder in ("bin", "lib"):
        shutil.copytree(bundle / folder, work_dir / folder, symlinks=True)
    out = ok(["bin/norlen-monitor", "--duration", "1", "--key", "DEMO:ALPHA"], work_dir,
             env={"LD_LIBRARY_PATH": None}).out
    assert "summary:" in out, f"the installed monitor printed no summary:\n{out}"
