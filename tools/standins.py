#!/usr/bin/env python3
"""Loopback stand-ins for the shortening services.

Serves on 127.0.0.1 only:
  tern    HTTP   POST /index.php?m=index&a=create, form body url=...  -> {"tinyurl": "..."}
  plover  HTTP   GET  /api.htm?key=...&url=...                          -> the short address
  gannet  HTTPS  GET  /api?key=...&url=...                              -> the short address
and, for the shipped description files, the keyless services as their public API
documentation describes them (each on its own HTTPS port):
  is.gd, v.gd  GET /create.php?format=simple&url=...  -> the short address; errors as status
               400 (bad address), 406 (rate limit) or 502 with "Error: ..." as the body;
               format=json answers {"shorturl": ...} or {"errorcode": N, "errormessage": ...}
  da.gd        GET /s?url=...                          -> the short address and a line break;
               400 with the reason as plain text for a bad address
  TinyURL      GET /api-create.php?url=...             -> the short address; 400 "Error"
A long address whose host is "ratelimit.invalid" gets is.gd's rate-limit reply (502, error
code 3), which the program waits out and asks again, and one whose host is "down.invalid" a
503: the demo can show failures.
A long address whose query holds "standin-delay=MS" is answered after MS milliseconds (at
most a minute) by tern, is.gd and da.gd: tests can make calls end out of order or hold them.
One whose query holds "standin-refusals=N" gets is.gd's rate-limit reply N times, then its
short address. One whose query holds "standin-cut=1" is kept cut at its first "&", as a
service does that was sent the address unencoded: its short address leads elsewhere. One
whose query holds "standin-dead=1" gets a short address that answers 404, as one the service
has forgotten; one with "standin-home=1" a short address that redirects to the service's own
home page (/s/, a page), as a service does for an expired keyword; one with "standin-page=1"
a short address that answers with a page of its own (a preview) instead of a redirect.

With --descriptions-from DIR --descriptions-to DIR it also writes copies of the description
files (*.sxcu) of the first folder whose RequestURL names one of those services into the
second, with RequestURL pointed at its stand-in; other descriptions are not copied, so that
nothing reaches past 127.0.0.1.

The HTTPS certificate is made at start with the openssl command: a throw-away
certificate authority and a server certificate for 127.0.0.1, signed by it.
The short addresses are real: /s/CODE on the service that made them redirects (301)
to the long address.

When ready it prints lines NAME=VALUE for BREVIX_TERN_HOST, BREVIX_PLOVER_HOST,
BREVIX_GANNET_HOST and BREVIX_CA_BUNDLE (also written to --env-file), then
serves until it is interrupted or terminated.
"""

import argparse
import hashlib
import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

LOOPBACK = "127.0.0.1"


class ShortLinks:
    """Made-up short codes for long addresses, shared by all three services."""

    def __init__(self):
        self._lock = threading.Lock()
        self._by_code = {}
        self._refused = {}

    def shorten(self, base, long_url):
        code = hashlib.sha1(long_url.encode("utf-8")).hexdigest()[:7]
        query = urllib.parse.urlsplit(long_url or "").query
        if "standin-cut=1" in query.split("&"):
            long_url = long_url.split("&", 1)[0]
        for fault in ("dead", "home", "page"):
            if f"standin-{fault}=1" in query.split("&"):
                long_url = fault
        with self._lock:
            self._by_code[code] = long_url
        return f"{base}/s/{code}"

    def lookup(self, code):
        with self._lock:
            return self._by_code.get(code)

    def refuse(self, long_url):
        """True for the first N requests of a long address whose query holds
        "standin-refusals=N": the service's rate-limit reply is due."""
        try:
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(long_url or "").query)
            wanted = int(query.get("standin-refusals", ["0"])[0])
        except ValueError:
            return False
        with self._lock:
            refused = self._refused.get(long_url, 0)
            if refused >= wanted:
                return False
            self._refused[long_url] = refused + 1
            return True


class ServiceHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Each reply leaves at once and in one write (the buffer is flushed after each
    # request): a header write followed by a body write would wait for the client's
    # delayed ACK, some 40 ms a reply.
    disable_nagle_algorithm = True
    wbufsize = -1
    # Filled in per service by make_server().
    links = None
    scheme = "http"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if self.server.verbose:
            super().log_message(format, *args)

    def base(self):
        host, port = self.server.server_address[:2]
        return f"{self.scheme}://{host}:{port}"

    def reply(self, status, body, content_type="text/plain; charset=utf-8", extra=()):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length).decode("utf-8", "replace") if length > 0 else ""

    def wait_as_asked(self, long_url):
        """Sleeps for the "standin-delay=MS" of the long address's query, if any."""
        try:
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(long_url or "").query)
            milliseconds = int(query.get("standin-delay", ["0"])[0])
        except ValueError:
            return
        time.sleep(min(max(milliseconds, 0), 60000) / 1000)

    def follow_short_link(self, path):
        if not path.startswith("/s/"):
            return False
        code = path[3:]
        long_url = self.links.lookup(code)
        if code == "":
            self.reply(200, "<html>首页</html>", "text/html; charset=utf-8")
        elif long_url is None or long_url == "dead":
            self.reply(404, "没有这个短网址\n")
        elif long_url == "home":
            self.reply(302, "", extra=[("Location", "/s/")])
        elif long_url == "page":
            self.reply(200, "<html>预览</html>", "text/html; charset=utf-8")
        else:
            # A header is ASCII: blanks and other characters travel percent-encoded as UTF-8.
            location = urllib.parse.quote(long_url, safe=":/?#[]@!$&'()*+,;=%~")
            self.reply(301, "", extra=[("Location", location)])
        return True

    def split(self):
        parts = urllib.parse.urlsplit(self.path)
        return parts.path, urllib.parse.parse_qs(parts.query, keep_blank_values=True)


def first(params, name):
    values = params.get(name)
    return values[0] if values else None


class TernHandler(ServiceHandler):
    def do_POST(self):
        path, query = self.split()
        form = urllib.parse.parse_qs(self.read_body(), keep_blank_values=True)
        if path != "/index.php" or first(query, "m") != "index" or first(query, "a") != "create":
            self.reply(404, json.dumps({"error": "unknown action"}), "application/json")
            return
        long_url = first(form, "url")
        self.wait_as_asked(long_url)
        if not long_url:
            answer = {"error": "请提供网址"}
        else:
            answer = {"tinyurl": self.links.shorten(self.base(), long_url)}
        # Escaped slashes and \u escapes, as PHP's json_encode writes them.
        self.reply(200, json.dumps(answer).replace("/", "\\/"), "application/json")

    def do_GET(self):
        path, _ = self.split()
        if not self.follow_short_link(path):
            self.reply(404, "not found\n")


class KeyedHandler(ServiceHandler):
    """plover and gannet: GET PATH?key=...&url=..., the short address as the body."""

    api_path = "/api"

    def do_GET(self):
        path, query = self.split()
        if self.follow_short_link(path):
            return
        if path != self.api_path:
            self.reply(404, "not found\n")
            return
        key = first(query, "key")
        long_url = first(query, "url")
        if not key:
            self.reply(200, "错误：缺少 key\n")
        elif not long_url:
            self.reply(200, "错误：缺少 url\n")
        else:
            self.reply(200, self.links.shorten(self.base(), long_url))


class PloverHandler(KeyedHandler):
    api_path = "/api.htm"


class GannetHandler(KeyedHandler):
    api_path = "/api"
    scheme = "https"


def valid_long_url(text):
    """An absolute http(s) or ftp address with a host, as the services accept."""
    if not text:
        return False
    parts = urllib.parse.urlsplit(text)
    return parts.scheme.lower() in ("http", "https", "ftp") and bool(parts.hostname)


def host_of(text):
    try:
        return (urllib.parse.urlsplit(text or "").hostname or "").lower()
    except ValueError:
        return ""


class GdHandler(ServiceHandler):
    """is.gd and v.gd: GET /create.php?format=simple|json&url=..."""

    scheme = "https"

    def do_GET(self):
        path, query = self.split()
        if self.follow_short_link(path):
            return
        if path != "/create.php":
            self.reply(404, "not found\n")
            return
        long_url = first(query, "url")
        self.wait_as_asked(long_url)
        fmt = first(query, "format") or "web"
        host = host_of(long_url)
        if not valid_long_url(long_url):
            status, code, message = 400, 1, "Error: Please enter a valid URL to shorten"
        elif host == "ratelimit.invalid" or self.links.refuse(long_url):
            status, code, message = 502, 3, "Error: Rate limit exceeded - please try again later"
        elif host == "down.invalid":
            status, code, message = 503, 4, "Error: The service is down for maintenance"
        else:
            short = self.links.shorten(self.base(), long_url)
            if fmt == "json":
                self.reply(200, json.dumps({"shorturl": short}), "application/json")
            else:
                self.reply(200, short)
            return
        if fmt == "json":
            # In JSON the outcome is in the body; the status stays 200.
            self.reply(200, json.dumps({"errorcode": code, "errormessage": message}),
                       "application/json")
        else:
            self.reply(status, message)


class DagdHandler(ServiceHandler):
    """da.gd: GET /s?url=..., the short address and a line break as plain text."""

    scheme = "https"

    def do_GET(self):
        path, query = self.split()
        if self.follow_short_link(path):
            return
        if path != "/s":
            self.reply(404, "not found\n")
            return
        long_url = first(query, "url")
        self.wait_as_asked(long_url)
        if not long_url:
            self.reply(400, "You must specify a url to shorten.\n")
        elif not valid_long_url(long_url):
            self.reply(400, "Long URL must have http:// or https:// scheme.\n")
        elif host_of(long_url) == "down.invalid":
            self.reply(503, "Service temporarily unavailable.\n")
        else:
            self.reply(200, self.links.shorten(self.base(), long_url) + "\n")


class TinyUrlHandler(ServiceHandler):
    """TinyURL's keyless create API: GET /api-create.php?url=..."""

    scheme = "https"

    def do_GET(self):
        path, query = self.split()
        if self.follow_short_link(path):
            return
        if path != "/api-create.php":
            self.reply(404, "not found\n")
            return
        long_url = first(query, "url")
        if not valid_long_url(long_url):
            self.reply(400, "Error")
        elif host_of(long_url) == "down.invalid":
            self.reply(503, "Error")
        else:
            self.reply(200, self.links.shorten(self.base(), long_url))


# The real host of each keyless service (as the shipped descriptions name it) and its handler.
DESCRIBED_SERVICES = {
    "is.gd": GdHandler,
    "v.gd": GdHandler,
    "da.gd": DagdHandler,
    "tinyurl.com": TinyUrlHandler,
}


def write_described_copies(source, target, bases):
    """Copies each description of `source` that names a stand-in service into `target`,
    its RequestURL pointed at the stand-in (`bases`: real host -> scheme://127.0.0.1:port)."""
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        path = os.path.join(source, name)
        if not name.lower().endswith(".sxcu") or not os.path.isfile(path):
            continue
        try:
            with open(path, encoding="utf-8-sig") as f:
                description = json.load(f)
            parts = urllib.parse.urlsplit(description["RequestURL"])
        except (OSError, ValueError, KeyError, TypeError, AttributeError):
            print(f"standins: {name} is not read", file=sys.stderr)
            continue
        host = (parts.hostname or "").lower()
        host = host[4:] if host.startswith("www.") else host
        if host not in bases:
            print(f"standins: {name} names no stand-in service ({host}); not copied",
                  file=sys.stderr)
            continue
        base = urllib.parse.urlsplit(bases[host])
        description["RequestURL"] = urllib.parse.urlunsplit(
            (base.scheme, base.netloc, parts.path, parts.query, parts.fragment))
        with open(os.path.join(target, name), "w", encoding="utf-8") as f:
            json.dump(description, f, ensure_ascii=False, indent=2)
            f.write("\n")


def make_certificates(folder):
    """A throw-away CA and a server certificate for 127.0.0.1; returns (ca, cert, key)."""
    ca_key = os.path.join(folder, "ca.key")
    ca_pem = os.path.join(folder, "ca.pem")
    key = os.path.join(folder, "server.key")
    csr = os.path.join(folder, "server.csr")
    pem = os.path.join(folder, "server.pem")
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w", encoding="ascii") as f:
        f.write("subjectAltName=IP:127.0.0.1\n"
                "basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n")

    def openssl(*args):
        subprocess.run(["openssl", *args], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_pem,
            "-days", "2", "-subj", "/CN=Brevix stand-in CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-out", pem, "-days", "2", "-extfile", ext)
    return ca_pem, pem, key


def make_server(handler, port, links, verbose, tls=None):
    handler_class = type(handler.__name__, (handler,), {"links": links})
    server = http.server.ThreadingHTTPServer((LOOPBACK, port), handler_class)
    server.daemon_threads = True
    server.verbose = verbose
    if tls is not None:
        server.socket = tls.wrap_socket(server.socket, server_side=True)
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--env-file", help="also write the NAME=VALUE lines to this file")
    parser.add_argument("--tern-port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--plover-port", type=int, default=0)
    parser.add_argument("--gannet-port", type=int, default=0)
    parser.add_argument("--verbose", action="store_true", help="log every request to stderr")
    parser.add_argument("--descriptions-from", metavar="DIR",
                        help="folder of the shipped description files (*.sxcu)")
    parser.add_argument("--descriptions-to", metavar="DIR",
                        help="write their copies, pointed at the stand-ins, here")
    args = parser.parse_args()
    if bool(args.descriptions_from) != bool(args.descriptions_to):
        parser.error("--descriptions-from and --descriptions-to go together")

    cert_folder = tempfile.mkdtemp(prefix="brevix-standins-")
    try:
        ca_pem, cert, key = make_certificates(cert_folder)
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(cert, key)

        links = ShortLinks()
        servers = {
            "BREVIX_TERN_HOST": make_server(TernHandler, args.tern_port, links, args.verbose),
            "BREVIX_PLOVER_HOST": make_server(PloverHandler, args.plover_port, links,
                                              args.verbose),
            "BREVIX_GANNET_HOST": make_server(GannetHandler, args.gannet_port, links,
                                              args.verbose, tls),
        }
        # The keyless services of the description files; their addresses reach the
        # descriptions' copies, not the environment.
        described = {host: make_server(handler, 0, links, args.verbose, tls)
                     for host, handler in DESCRIBED_SERVICES.items()}
        if args.descriptions_from:
            bases = {host: f"https://{LOOPBACK}:{server.server_address[1]}"
                     for host, server in described.items()}
            write_described_copies(args.descriptions_from, args.descriptions_to, bases)
        lines = [f"{name}={LOOPBACK}:{server.server_address[1]}"
                 for name, server in servers.items()]
        lines.append(f"BREVIX_CA_BUNDLE={ca_pem}")
        if args.env_file:
            # Written whole under another name first, so a reader never sees half of it.
            partial = args.env_file + ".partial"
            with open(partial, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            os.replace(partial, args.env_file)
        print("\n".join(lines), flush=True)

        stop = threading.Event()
        signal.signal(signal.SIGTERM, lambda *_: stop.set())
        signal.signal(signal.SIGINT, lambda *_: stop.set())
        every_server = list(servers.values()) + list(described.values())
        # A short poll, so that a stop takes effect at once rather than after half a second.
        threads = [threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.02},
                                    daemon=True)
                   for s in every_server]
        for t in threads:
            t.start()
        stop.wait()
        # All servers are asked to stop together: shutdown() waits for its server's loop.
        stoppers = [threading.Thread(target=s.shutdown) for s in every_server]
        for t in stoppers:
            t.start()
        for t in stoppers:
            t.join()
        for s in every_server:
            s.server_close()
    finally:
        shutil.rmtree(cert_folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
