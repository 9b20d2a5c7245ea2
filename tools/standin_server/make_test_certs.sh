#!/usr/bin/env bash
# Test certificates for the stand-in server: a CA, the server's certificate and a second
# certificate from the same CA that no client pins. Reuses what is there while it stays valid
# for another day; parallel runs serialise on a lock and never see half-written files.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi

out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)

exec 9>"$out/.lock"
flock 9

min_validity=86400 # seconds
days=30

valid() {
    local f
    for f in ca.pem ca.key server.pem server.key other.pem other.key server.sha256 other.sha256; do
        [[ -s "$out/$f" ]] || return 1
    done
    for f in ca server other; do
        openssl x509 -in "$out/$f.pem" -noout -checkend "$min_validity" >/dev/null 2>&1 || return 1
    done
    openssl verify -CAfile "$out/ca.pem" "$out/server.pem" "$out/other.pem" >/dev/null 2>&1 || return 1
    for f in server other; do
        [[ "$(cat "$out/$f.sha256")" == "$(fingerprint "$out/$f.pem")" ]] || return 1
    done
}

fingerprint() {
    openssl x509 -in "$1" -outform DER | sha256sum | cut -d' ' -f1
}

if valid; then
    exit 0
fi

tmp=$(mktemp -d "$out/.new.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/ext.cnf" <<'EOF'
[ca]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid, issuer
EOF

newkey() {
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null
    chmod 600 "$1"
}

serial() {
    echo "0x$(openssl rand -hex 16)"
}

newkey "$tmp/ca.key"
openssl req -new -key "$tmp/ca.key" -subj "/O=Pylo/CN=Pylo Test CA" -out "$tmp/ca.csr"
# The CA outlives its leaves, so a leaf never expires after its issuer.
openssl x509 -req -in "$tmp/ca.csr" -signkey "$tmp/ca.key" -days $((days + 5)) -sha256 \
    -set_serial "$(serial)" -extfile "$tmp/ext.cnf" -extensions ca -out "$tmp/ca.pem" 2>/dev/null

for name in server other; do
    newkey "$tmp/$name.key"
    openssl req -new -key "$tmp/$name.key" -subj "/O=Pylo/CN=localhost" -out "$tmp/$name.csr"
    openssl x509 -req -in "$tmp/$name.csr" -CA "$tmp/ca.pem" -CAkey "$tmp/ca.key" -days "$days" -sha256 \
        -set_serial "$(serial)" -extfile "$tmp/ext.cnf" -extensions server -out "$tmp/$name.pem" 2>/dev/null
    printf '%s' "$(fingerprint "$tmp/$name.pem")" >"$tmp/$name.sha256"
done

openssl verify -CAfile "$tmp/ca.pem" "$tmp/server.pem" "$tmp/other.pem" >/dev/null

for f in ca.key ca.pem server.key server.pem other.key other.pem server.sha256 other.sha256; do
    mv -f "$tmp/$f" "$out/$f"
done
