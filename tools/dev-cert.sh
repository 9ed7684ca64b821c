#!/usr/bin/env bash
# Makes a local certificate authority and a server certificate it signs, for trying
# Quaverly's own HTTPS on a home network: the certificate names localhost, 127.0.0.1,
# this machine's name (also as <name>.local) and its current addresses.
#
#   tools/dev-cert.sh <folder>
#
# The folder then holds ca.crt (install it on the phones and computers that should trust
# Quaverly), ca.key (keep it to yourself), server.crt and server.key (the settings
# CertificateFile and KeyFile). Run again, it keeps the authority and makes a new server
# certificate, so devices that trust the authority go on trusting Quaverly.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <output folder>" >&2
  exit 2
fi
out="$1"
mkdir -p "$out"
cd "$out"
umask 077

name="$(hostname)"
names="DNS:localhost,IP:127.0.0.1,IP:::1,DNS:${name},DNS:${name}.local"
for address in $(hostname -I 2>/dev/null || true); do
  case "$address" in
    127.*|::1|fe80:*) ;;
    *) names="${names},IP:${address}" ;;
  esac
done

if [ ! -s ca.key ] || [ ! -s ca.crt ]; then
  openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout ca.key -out ca.crt -days 3650 -subj "/CN=Quaverly local CA (${name})" \
    -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
fi

openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout server.key -out server.csr -subj "/CN=${name}" 2>/dev/null
# Phones refuse server certificates valid for longer than about 13 months.
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 397 \
  -extfile <(printf '%s\n' "subjectAltName=${names}" "basicConstraints=critical,CA:FALSE" \
    "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth") 2>/dev/null
rm -f server.csr ca.srl
chmod 644 ca.crt server.crt

echo "Certificate authority: $(pwd)/ca.crt"
echo "CertificateFile:       $(pwd)/server.crt"
echo "KeyFile:               $(pwd)/server.key"
echo "Names:                 ${names}"
