# Release: the winget manifest of a release (version, default locale and installer files).
# shellcheck shell=bash

winget_id=Corvandel.HalvorineScreensaver
winget_manifest_version=1.10.0

# Refuses a download address winget would not take, before anything is built.
check_download_url() {
  case "$1" in
    https://?* | http://?*) ;;
    *) fail "--download-url takes the public address the release's files will be served from, beginning with https:// or http://, not \"$1\"." ;;
  esac
  case "$1" in
    *[[:space:]\'\"]*) fail "--download-url \"$1\" holds a space or a quote: give the address as it is served, with them escaped (%20)." ;;
  esac
}

# A property of the package MSI (msiinfo export of its Property table).
msi_property() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

# Writes the three files of the winget manifest of the release OUT, whose packages are served from
# the folder BASE, into OUT. The installers' hashes are the packages as they are in OUT.
write_winget_manifests() {
  local out=$1 base=${2%/} version=$3 arch msi product upgrade hash
  local prefix="# A winget manifest of Halvorine Screensaver $version, written by scripts/package.sh."
  {
    echo "$prefix"
    echo "# yaml-language-server: \$schema=https://aka.ms/winget-manifest.version.$winget_manifest_version.schema.json"
    echo "PackageIdentifier: $winget_id"
    echo "PackageVersion: '$version'"
    echo "DefaultLocale: en-US"
    echo "ManifestType: version"
    echo "ManifestVersion: $winget_manifest_version"
  } >"$out/$winget_id.yaml"
  {
    echo "$prefix"
    echo "# yaml-language-server: \$schema=https://aka.ms/winget-manifest.defaultLocale.$winget_manifest_version.schema.json"
    echo "PackageIdentifier: $winget_id"
    echo "PackageVersion: '$version'"
    echo "PackageLocale: en-US"
    echo "Publisher: Corvandel"
    echo "PackageName: Halvorine Screensaver"
    echo "License: MIT"
    echo "ShortDescription: A Windows screensaver that starts the Ulvo rendering engine and keeps its nine settings for every user."
    echo "Moniker: halvorine"
    echo "ManifestType: defaultLocale"
    echo "ManifestVersion: $winget_manifest_version"
  } >"$out/$winget_id.locale.en-US.yaml"
  {
    echo "$prefix"
    echo "# yaml-language-server: \$schema=https://aka.ms/winget-manifest.installer.$winget_manifest_version.schema.json"
    echo "PackageIdentifier: $winget_id"
    echo "PackageVersion: '$version'"
    echo "InstallerType: wix"
    echo "Scope: machine"
    echo "UpgradeBehavior: install"
    echo "MinimumOSVersion: 6.2.9200.0"
    echo "Installers:"
    for arch in x64 x86; do
      msi=halvorine-screensaver-$version-$arch.msi
      [ -f "$out/$msi" ] || fail "the release beside $out has no $msi for its winget manifest."
      product=$(msi_property "$out/$msi" ProductCode)
      upgrade=$(msi_property "$out/$msi" UpgradeCode)
      [ -n "$product" ] && [ -n "$upgrade" ] ||
        fail "$msi has no ProductCode or UpgradeCode in its Property table (msiinfo export $msi Property)."
      hash=$(sha256sum <"$out/$msi" | cut -d' ' -f1)
      echo "- Architecture: $arch"
      echo "  InstallerUrl: '$base/$msi'"
      echo "  InstallerSha256: $hash"
      echo "  ProductCode: '$product'"
      # The x86 package refuses 64-bit Windows.
      if [ "$arch" = x86 ]; then
        echo "  UnsupportedOSArchitectures:"
        echo "  - x64"
        echo "  - arm64"
      fi
      echo "  AppsAndFeaturesEntries:"
      echo "  - DisplayName: Halvorine Screensaver"
      echo "    Publisher: Corvandel"
      echo "    DisplayVersion: '$(msi_property "$out/$msi" ProductVersion)'"
      echo "    ProductCode: '$product'"
      echo "    UpgradeCode: '$upgrade'"
    done
    echo "ManifestType: installer"
    echo "ManifestVersion: $winget_manifest_version"
  } >"$out/$winget_id.installer.yaml"
  chmod 644 "$out/$winget_id".*yaml
}
