#!/usr/bin/env python3
"""Checks the winget manifest of a release with a YAML parser against the release itself.

Every field winget requires is present with the value the release gives it: the hashes are those
in SHA256SUMS, the product and upgrade codes those in each package's Property table.
Usage: winget-manifest-check.py DIST BASE_URL   (prints each fault; exit status 1 if any)
"""
import os
import subprocess
import sys

import yaml

IDENTIFIER = "Corvandel.HalvorineScreensaver"
dist, base = sys.argv[1], sys.argv[2].rstrip("/")
faults = []


def fault(text):
    faults.append(text)
    print("FAIL winget manifest: " + text)


def load(name):
    path = os.path.join(dist, name)
    if not os.path.isfile(path):
        fault(f"{name} is missing")
        return {}
    with open(path, encoding="utf-8") as stream:
        document = yaml.safe_load(stream)
    if not isinstance(document, dict):
        fault(f"{name} is not a mapping")
        return {}
    return document


def expect(document, name, key, value=None):
    """The field KEY is present (and equals VALUE when given) in the file NAME."""
    if key not in document or document[key] in (None, "", []):
        fault(f"{name} lacks {key}")
    elif value is not None and document[key] != value:
        fault(f"{name}: {key} is {document[key]!r}, not {value!r}")


def msi_properties(path):
    table = subprocess.run(["msiinfo", "export", path, "Property"], check=True,
                           capture_output=True, text=True).stdout
    rows = (line.rstrip("\r").split("\t", 1) for line in table.splitlines()[3:])
    return {row[0]: row[1] for row in rows if len(row) == 2}


sums = {}
with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as stream:
    for line in stream:
        digest, name = line.rstrip("\n").split("  ", 1)
        sums[name] = digest

packages = {arch: next((n for n in sums if n.endswith(f"-{arch}.msi")), None) for arch in ("x64", "x86")}
if None in packages.values():
    fault(f"SHA256SUMS lists no package for each architecture: {sorted(sums)}")
    sys.exit(1)
properties = {arch: msi_properties(os.path.join(dist, name)) for arch, name in packages.items()}
version = properties["x64"]["ProductVersion"]

names = {"version": f"{IDENTIFIER}.yaml", "defaultLocale": f"{IDENTIFIER}.locale.en-US.yaml",
         "installer": f"{IDENTIFIER}.installer.yaml"}
for name in names.values():
    if name not in sums:
        fault(f"SHA256SUMS does not list {name}")

documents = {kind: load(name) for kind, name in names.items()}
for kind, document in documents.items():
    name = names[kind]
    expect(document, name, "PackageIdentifier", IDENTIFIER)
    expect(document, name, "PackageVersion", version)
    expect(document, name, "ManifestType", kind)
    expect(document, name, "ManifestVersion")
    manifest_version = str(document.get("ManifestVersion", "0"))
    if tuple(int(part) for part in manifest_version.split(".")) < (1, 10, 0):
        fault(f"{name}: ManifestVersion {manifest_version} is older than 1.10.0")

expect(documents["version"], names["version"], "DefaultLocale", "en-US")
locale = documents["defaultLocale"]
expect(locale, names["defaultLocale"], "PackageLocale", "en-US")
expect(locale, names["defaultLocale"], "Publisher", "Corvandel")
expect(locale, names["defaultLocale"], "PackageName", "Halvorine Screensaver")
expect(locale, names["defaultLocale"], "License", "MIT")
expect(locale, names["defaultLocale"], "ShortDescription")
expect(locale, names["defaultLocale"], "Moniker")

installer = documents["installer"]
name = names["installer"]
installers = installer.get("Installers") or []
by_arch = {entry.get("Architecture"): entry for entry in installers if isinstance(entry, dict)}
if sorted(by_arch) != ["x64", "x86"] or len(installers) != 2:
    fault(f"{name}: the installers are {[e.get('Architecture') for e in installers]}, not x64 and x86")
for arch, entry in by_arch.items():
    if arch not in packages:
        continue
    label = f"{name} ({arch})"
    # A field of the installer, or of the manifest's root, which every installer inherits.
    merged = {**{k: v for k, v in installer.items() if k != "Installers"}, **entry}
    expect(merged, label, "InstallerType", "wix")
    expect(merged, label, "Scope", "machine")
    expect(merged, label, "UpgradeBehavior", "install")
    expect(merged, label, "MinimumOSVersion", "6.2.9200.0")
    expect(entry, label, "InstallerUrl", f"{base}/{packages[arch]}")
    expect(entry, label, "InstallerSha256")
    if str(entry.get("InstallerSha256", "")).lower() != sums[packages[arch]]:
        fault(f"{label}: InstallerSha256 {entry.get('InstallerSha256')} is not {sums[packages[arch]]} of SHA256SUMS")
    expect(merged, label, "ProductCode", properties[arch]["ProductCode"])
    entries = merged.get("AppsAndFeaturesEntries") or [{}]
    expect(entries[0], label + " AppsAndFeaturesEntries", "UpgradeCode", properties[arch]["UpgradeCode"])
    expect(entries[0], label + " AppsAndFeaturesEntries", "ProductCode", properties[arch]["ProductCode"])
    unsupported = set(merged.get("UnsupportedOSArchitectures") or [])
    wanted = {"x64", "arm64"} if arch == "x86" else set()
    if unsupported != wanted:
        fault(f"{label}: UnsupportedOSArchitectures is {sorted(unsupported)}, not {sorted(wanted)}")

if not faults:
    print(f"winget manifest: 3 files, {len(by_arch)} installers, hashes and codes match the release")
sys.exit(1 if faults else 0)
