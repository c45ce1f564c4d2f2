#!/usr/bin/python3
"""The mail test bench: a certificate authority made for this run, a
dovecot IMAP server and aiosmtpd SMTP submission servers on loopback.

Writes one JSON line (ports, the authority's file, the folder where the
SMTP servers drop what they receive) and runs until its standard input
closes; then it stops dovecot and removes its folder. Every server trusts
only this run's authority; nothing listens outside loopback.

Certificates served (for the TLS table):
  127.0.0.1, ::1, localhost  the good one (localhost, 127.0.0.1, ::1)
  127.0.0.2                  issued for another name
  127.0.0.3                  expired
  127.0.0.4                  self-signed
  127.0.0.5                  the good one, IMAP without UIDPLUS
"""

import asyncio
import base64
import datetime
import ipaddress
import json
import logging
import os
import grp
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import warnings
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

UTILISATEURS = {"alice": "secret \"de\" alice", "bob": "mot-de-passe-de-bob"}
JETON_VALIDE = "jeton-valide-alice"


def port_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def certificat(dossier, nom, sujet, noms, ips, autorite=None, debut=None, fin=None):
    cle = ec.generate_private_key(ec.SECP256R1())
    maintenant = datetime.datetime.now(datetime.timezone.utc)
    debut = debut or maintenant - datetime.timedelta(days=1)
    fin = fin or maintenant + datetime.timedelta(days=2)
    nom_x509 = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, sujet)])
    signataire_cle, signataire_nom = (cle, nom_x509) if autorite is None else autorite
    constructeur = (x509.CertificateBuilder().subject_name(nom_x509).issuer_name(signataire_nom)
                    .public_key(cle.public_key()).serial_number(x509.random_serial_number())
                    .not_valid_before(debut).not_valid_after(fin))
    if noms or ips:
        constructeur = constructeur.add_extension(x509.SubjectAlternativeName(
            [x509.DNSName(n) for n in noms] + [x509.IPAddress(ipaddress.ip_address(i)) for i in ips]), critical=False)
    est_autorite = autorite is None and nom == "autorite"
    constructeur = constructeur.add_extension(x509.BasicConstraints(ca=est_autorite, path_length=None), critical=True)
    cert = constructeur.sign(signataire_cle, hashes.SHA256())
    with open(os.path.join(dossier, nom + ".pem"), "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(dossier, nom + ".key"), "wb") as f:
        f.write(cle.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return cle, nom_x509


class Introspection(BaseHTTPRequestHandler):
    """dovecot's OAuth2 token check: a token is valid only for alice."""

    def do_POST(self):
        corps = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        jeton = dict(p.split("=", 1) for p in corps.split("&") if "=" in p).get("token", "")
        reponse = {"active": True, "username": "alice"} if jeton == JETON_VALIDE else {"active": False}
        donnees = json.dumps(reponse).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(donnees)))
        self.end_headers()
        self.wfile.write(donnees)

    def log_message(self, *args):
        pass


def configurer_dovecot(d, ports, introspection):
    interne = pwd.getpwnam("dovecot") if os.geteuid() == 0 else pwd.getpwuid(os.getuid())
    connexion = pwd.getpwnam("dovenull") if os.geteuid() == 0 else interne
    boites = os.path.join(d, "boites")
    os.makedirs(boites)
    os.chown(boites, interne.pw_uid, interne.pw_gid)
    with open(os.path.join(d, "utilisateurs"), "w") as f:
        for nom, mdp in UTILISATEURS.items():
            f.write(f"{nom}:{{PLAIN}}{mdp}::::::\n")
    with open(os.path.join(d, "oauth2.conf"), "w") as f:
        f.write(f"introspection_url = http://127.0.0.1:{introspection}/introspect\n"
                "introspection_mode = post\ntokeninfo_url =\nusername_attribute = username\n"
                "active_attribute = active\nactive_value = true\n")
    locaux = ""
    for ip, nom in (("127.0.0.2", "autre_nom"), ("127.0.0.3", "expire"), ("127.0.0.4", "autosigne")):
        locaux += f"local {ip} {{\n  ssl_cert = <{d}/{nom}.pem\n  ssl_key = <{d}/{nom}.key\n}}\n"
    locaux += ("local 127.0.0.5 {\n  protocol imap {\n"
               "    imap_capability = IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ AUTH=PLAIN\n"
               "  }\n}\n")
    conf = f"""
base_dir = {d}/run
state_dir = {d}/etat
log_path = {d}/dovecot.log
protocols = imap
listen = 127.0.0.1, 127.0.0.2, 127.0.0.3, 127.0.0.4, 127.0.0.5, ::1
default_internal_user = {interne.pw_name}
default_internal_group = {grp.getgrgid(interne.pw_gid).gr_name}
default_login_user = {connexion.pw_name}
first_valid_uid = {interne.pw_uid}
ssl = yes
ssl_cert = <{d}/serveur.pem
ssl_key = <{d}/serveur.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = yes
auth_mechanisms = plain login xoauth2 oauthbearer
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {d}/utilisateurs
}}
passdb {{
  driver = oauth2
  mechanisms = xoauth2 oauthbearer
  args = {d}/oauth2.conf
}}
userdb {{
  driver = static
  args = uid={interne.pw_uid} gid={interne.pw_gid} home={boites}/%u
}}
mail_location = maildir:~/Maildir
namespace inbox {{
  inbox = yes
  separator = /
}}
service imap-login {{
  inet_listener imap {{
    port = {ports['imap']}
  }}
  inet_listener imaps {{
    port = {ports['imaps']}
    ssl = yes
  }}
}}
service anvil {{
  chroot =
}}
service imap-login {{
  chroot =
}}
{locaux}"""
    chemin = os.path.join(d, "dovecot.conf")
    with open(chemin, "w") as f:
        f.write(conf)
    return chemin


def attendre_port(hote, port, limite=30.0):
    fin = time.monotonic() + limite
    while time.monotonic() < fin:
        try:
            with socket.create_connection((hote, port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def lancer_smtp(d, ports, recus):
    import ssl
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    contexte = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexte.load_cert_chain(os.path.join(d, "serveur.pem"), os.path.join(d, "serveur.key"))
    compteur = [0]

    class Gestion:
        async def handle_DATA(self, server, session, envelope):
            compteur[0] += 1
            recu = {"de": envelope.mail_from, "pour": envelope.rcpt_tos,
                    "contenu": base64.b64encode(envelope.original_content or envelope.content).decode()}
            chemin = os.path.join(recus, f"{compteur[0]:04}.json")
            with open(chemin + ".tmp", "w") as f:
                json.dump(recu, f)
            os.rename(chemin + ".tmp", chemin)
            return "250 OK"

        async def auth_XOAUTH2(self, server, args):
            texte = base64.b64decode(args[1]).decode() if len(args) > 1 else ""
            if "auth=Bearer " + JETON_VALIDE + "\x01" in texte:
                return AuthResult(success=True, handled=False, auth_data=b"alice")
            # The error challenge of the big providers; the client answers
            # with an empty line and is refused.
            await server.challenge_auth(b'{"status":"401"}')
            return AuthResult(success=False, handled=False)

    def authentifier(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            nom, mdp = auth_data.login.decode(), auth_data.password.decode()
            return AuthResult(success=UTILISATEURS.get(nom) == mdp, handled=False)
        return AuthResult(success=False, handled=False)

    controleurs = []
    for cle, options in (("smtp_starttls", dict(tls_context=contexte, require_starttls=True)),
                         ("smtps", dict(server_kwargs={"ssl": contexte}))):
        kw = dict(hostname="127.0.0.1", port=ports[cle], authenticator=authentifier, auth_require_tls=True)
        if "server_kwargs" in options:
            # TLS from the first byte: aiosmtpd only knows of TLS begun by
            # STARTTLS, so its own check would refuse every login here.
            kw["auth_require_tls"] = False
            c = Controller(Gestion(), ssl_context=contexte, **kw)
        else:
            c = Controller(Gestion(), **kw, **options)
        c.start()
        controleurs.append(c)
    return controleurs


def main():
    warnings.filterwarnings("ignore")
    # aiosmtpd warns through its log at every login (a field of its own).
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    d = tempfile.mkdtemp(prefix="orvath-banc-mail-")
    os.chmod(d, 0o755)
    dovecot = None
    controleurs = []
    try:
        autorite = certificat(d, "autorite", "Autorite de test Orvath", [], [])
        certificat(d, "serveur", "localhost", ["localhost"], ["127.0.0.1", "::1", "127.0.0.5"], autorite)
        certificat(d, "autre_nom", "ailleurs.invalid", ["ailleurs.invalid"], [], autorite)
        passe = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(days=3)
        certificat(d, "expire", "localhost", ["localhost"], ["127.0.0.3"], autorite,
                   debut=passe, fin=passe + datetime.timedelta(days=1))
        certificat(d, "autosigne", "localhost", ["localhost"], ["127.0.0.4"])

        serveur_introspection = ThreadingHTTPServer(("127.0.0.1", 0), Introspection)
        threading.Thread(target=serveur_introspection.serve_forever, daemon=True).start()

        ports = {"imap": port_libre(), "imaps": port_libre(), "smtp_starttls": port_libre(), "smtps": port_libre()}
        conf = configurer_dovecot(d, ports, serveur_introspection.server_address[1])
        dovecot = subprocess.Popen(["dovecot", "-F", "-c", conf], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=open(os.path.join(d, "dovecot.err"), "w"))
        recus = os.path.join(d, "recus")
        os.makedirs(recus)
        controleurs = lancer_smtp(d, ports, recus)
        if not attendre_port("127.0.0.1", ports["imap"]) or not attendre_port("127.0.0.1", ports["imaps"]):
            journal = open(os.path.join(d, "dovecot.err")).read() if os.path.exists(os.path.join(d, "dovecot.err")) else ""
            print(json.dumps({"erreur": "dovecot ne démarre pas: " + journal[-2000:]}), flush=True)
            return
        print(json.dumps({**ports, "autorite": os.path.join(d, "autorite.pem"), "recus": recus,
                          "dossier": d, "jeton": JETON_VALIDE,
                          "utilisateurs": UTILISATEURS}), flush=True)
        sys.stdin.read()
    finally:
        for c in controleurs:
            c.stop()
        if dovecot is not None:
            dovecot.send_signal(signal.SIGTERM)
            try:
                dovecot.wait(timeout=20)
            except subprocess.TimeoutExpired:
                dovecot.kill()
                dovecot.wait()
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    main()
