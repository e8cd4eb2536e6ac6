#!/usr/bin/env bash
# Prints deb-src entries (deb822) for every deb entry apt has in /etc/apt/sources.list.d/*.sources
# and /etc/apt/sources.list: the same archives, suites and components.
set -euo pipefail
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  # One stanza per blank-line-separated block; only "Types: deb" ones are copied.
  awk 'BEGIN { RS = ""; FS = "\n" }
       /(^|\n)Types: *deb *(\n|$)/ {
         for (i = 1; i <= NF; i++) {
           if ($i ~ /^Types:/) print "Types: deb-src"; else if ($i !~ /^#/) print $i
         }
         print ""
       }' "$f"
done
if [ -f /etc/apt/sources.list ]; then
  # One-line entries become stanzas too.
  awk '$1 == "deb" { opts = ""; i = 2
         if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
         printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
         for (j = i + 2; j <= NF; j++) printf " %s", $j
         printf "\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n" }' \
    /etc/apt/sources.list
fi
