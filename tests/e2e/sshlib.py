"""A real OpenSSH server on a loopback port for the end-to-end tests.

Each SshServer is Debian's sshd started by the test itself with a configuration
of its own in a fresh folder: its own host key, one authorized key for the test
caller, password and keyboard logins off, and ForceCommand running the
magazine, so a caller gets the magazine and nothing else. The caller's account
and everything sshd would write outside that folder live in a mount namespace
of sshd's own, so nothing on the machine changes. It is stopped by its process
id. The client side is the real ssh client with a matching client
configuration (ssh_command), meant to be run in a tmux pane.
"""

import os
import pwd
import shlex
import shutil
import signal
import socket
import subprocess
import tempfile
import time

SSHD = shutil.which("sshd") or "/usr/sbin/sshd"
SSH = shutil.which("ssh") or "ssh"
# The unprivileged account callers log in as. It exists only for the test's
# sshd: a line of its own copy of the password file, with the uid and gid of
# "nobody" and a shell (ForceCommand runs through it), / for a home.
CALLER = "vora-caller"
CALLER_ID = 65534
# "*" for the password: no password logs in, but the account is not locked
# ("!"), which sshd would refuse even with a key.
CALLER_ENTRY = pwd.struct_passwd((CALLER, "*", CALLER_ID, CALLER_ID, "vora test caller", "/",
                                  "/bin/sh"))

# What sshd is started under: a mount namespace of its own (the mounts go with
# its last process), where it finds the caller in its copy of the password
# file, a fresh /run holding the privilege separation folder it needs, and
# nothing behind the login records, so the machine's files are left as they
# were. $1 is the password file, the rest sshd's command line.
# (-n: mount keeps no record of these mounts in /run/mount, which it would
# otherwise make on the machine.)
NAMESPACE_SCRIPT = """set -e
mount -n -t tmpfs -o mode=0755 vora-sshd /run
mkdir -m 0755 /run/sshd
mount -n --bind "$1" /etc/passwd
for f in /var/log/wtmp /var/log/btmp /var/log/lastlog; do
  if [ -e "$f" ]; then mount -n --bind /dev/null "$f"; fi
done
shift
exec "$@"
"""


def ensure_caller():
    """The caller's account (see CALLER)."""
    return CALLER_ENTRY


def held_port():
    """A loopback socket bound to a free port and not listening: the port stays
    ours until the socket is closed. sshd binds the same port beside it (both
    sockets allow address reuse, which Linux grants while neither listens) and
    listens; the socket is closed once sshd answers."""
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    return s


class SshServer:
    def __init__(self, command, max_callers=16, env_pass=("LANG", "LC_ALL", "COLORTERM")):
        """command: what ForceCommand runs for every caller (a shell command line)."""
        self.caller = ensure_caller()
        self.dir = tempfile.mkdtemp(prefix="vora-sshd-")
        os.chmod(self.dir, 0o755)
        self.host_key = os.path.join(self.dir, "host_ed25519")
        self.client_key = os.path.join(self.dir, "caller_ed25519")
        for key in (self.host_key, self.client_key):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        self.authorized = os.path.join(self.dir, "authorized_keys")
        shutil.copy(self.client_key + ".pub", self.authorized)
        os.chmod(self.authorized, 0o644)
        self.known_hosts = os.path.join(self.dir, "known_hosts")
        holder = held_port()
        self.port = holder.getsockname()[1]
        with open(self.host_key + ".pub") as f:
            pub = f.read().split()
        with open(self.known_hosts, "w") as f:
            f.write(f"[127.0.0.1]:{self.port} {pub[0]} {pub[1]}\n")
        self.log = os.path.join(self.dir, "sshd.log")
        self.pid_file = os.path.join(self.dir, "sshd.pid")
        self.config = os.path.join(self.dir, "sshd_config")
        with open(self.config, "w") as f:
            f.write("\n".join([
                f"Port {self.port}",
                "ListenAddress 127.0.0.1",
                f"HostKey {self.host_key}",
                f"PidFile {self.pid_file}",
                f"AuthorizedKeysFile {self.authorized}",
                f"AllowUsers {CALLER}",
                "PermitRootLogin no",
                "PubkeyAuthentication yes",
                "PasswordAuthentication no",
                "KbdInteractiveAuthentication no",
                "UsePAM no",
                # The key and its folder are the test's, under /tmp: not the
                # caller's own, so the ownership checks do not apply.
                "StrictModes no",
                "PrintMotd no",
                "PrintLastLog no",
                "PermitUserEnvironment no",
                "AllowTcpForwarding no",
                "X11Forwarding no",
                f"AcceptEnv {' '.join(env_pass)}",
                f"MaxStartups {max_callers + 10}",
                f"MaxSessions {max_callers + 10}",
                f"ForceCommand {command}",
                "",
            ]))
        passwd = os.path.join(self.dir, "passwd")
        # The machine's accounts, but for any of the caller's name (an account
        # that something else made), and the caller's.
        with open("/etc/passwd") as f:
            kept = [l for l in f.read().splitlines() if l.split(":", 1)[0] != CALLER]
        with open(passwd, "w") as out:
            out.write("\n".join(kept + [":".join(str(v) for v in CALLER_ENTRY)]) + "\n")
        os.chmod(passwd, 0o644)
        # unshare and sh exec what follows, so the process started here becomes
        # sshd itself and is stopped by its id. -D: no daemon; -e: its log to
        # the file below.
        self.err = open(self.log, "w")
        self.proc = None
        try:
            self.proc = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "sh", "-c", NAMESPACE_SCRIPT,
                 "sh", passwd, SSHD, "-D", "-e", "-f", self.config],
                stdout=self.err, stderr=self.err)
            end = time.monotonic() + 20
            while time.monotonic() < end:
                if self.proc.poll() is not None:
                    raise AssertionError("sshd ended at start:\n" + self.log_text())
                try:
                    with socket.create_connection(("127.0.0.1", self.port), timeout=1) as s:
                        if s.recv(64).startswith(b"SSH-"):
                            break
                except OSError:
                    time.sleep(0.05)
            else:
                raise AssertionError("sshd did not answer:\n" + self.log_text())
        except BaseException:
            self.close()
            raise
        finally:
            holder.close()

    def log_text(self):
        with open(self.log) as f:
            return f.read()

    def ssh_command(self, *extra):
        """The ssh client's command line for one caller, with a terminal."""
        opts = ["-tt", "-p", str(self.port), "-i", self.client_key,
                "-o", f"UserKnownHostsFile={self.known_hosts}", "-o", "StrictHostKeyChecking=yes",
                "-o", "BatchMode=yes", "-o", "LogLevel=ERROR", "-F", "/dev/null",
                "-o", "SendEnv=LANG LC_ALL COLORTERM", *extra]
        return [SSH, *opts, f"{CALLER}@127.0.0.1"]

    def sessions(self):
        """The process ids of the per-connection sshd processes (the listener's children)."""
        kids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == self.proc.pid:
                kids.append(int(entry))
        return kids

    def close(self):
        if self.proc is None:  # it never started
            self.err.close()
            shutil.rmtree(self.dir, ignore_errors=True)
            return
        # The listener leaves its connections running when it ends: each is
        # ended by its own id first (they end their callers' sessions).
        for pid in self.sessions():
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.err.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def caller_program_dir(binary):
    """A program folder the caller can run the magazine from and write beside."""
    d = tempfile.mkdtemp(prefix="vora-sshprog-")
    exe = os.path.join(d, "vora")
    shutil.copy2(binary, exe)
    user = ensure_caller()
    os.chown(d, user.pw_uid, user.pw_gid)
    os.chmod(d, 0o755)
    os.chmod(exe, 0o755)
    return d, exe


def quote(argv):
    return " ".join(shlex.quote(a) for a in argv)


def caller_folder(parent, name):
    """A folder only the caller may enter (mode 0700, the caller's own)."""
    d = os.path.join(parent, name)
    os.mkdir(d, 0o700)
    user = ensure_caller()
    os.chown(d, user.pw_uid, user.pw_gid)
    return d


class Crowd:
    """Many callers at once: one tmux server of its own with a window per
    caller, each window running the real ssh client against server."""

    def __init__(self, server, count, cols=80, rows=25, env=None):
        self.work = tempfile.mkdtemp(prefix="vora-crowd-")
        self.socket = os.path.join(self.work, "tmux.sock")
        self.count = count
        e = dict(os.environ)
        e.setdefault("TERM", "xterm-256color")
        e.pop("TMUX", None)
        e.update(env or {})
        self.env = e
        conf = os.path.join(self.work, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\nset -g escape-time 0\n")
        cmd = quote(server.ssh_command()) + "; sleep 3600"
        self._tmux("-f", conf, "new-session", "-d", "-x", str(cols), "-y", str(rows), "-s", "c",
                   "-n", "w0", "sh", "-c", cmd)
        for i in range(1, count):
            self._tmux("new-window", "-d", "-t", "c", "-n", f"w{i}", "sh", "-c", cmd)

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, *args], env=self.env, check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def screen(self, i):
        return self._tmux("capture-pane", "-p", "-t", f"c:w{i}", check=False).stdout

    def send(self, i, *keys):
        self._tmux("send-keys", "-t", f"c:w{i}", *keys)

    def wait_all(self, predicate, timeout, what):
        """Waits until predicate(screen text) holds for every caller."""
        left = set(range(self.count))
        end = time.monotonic() + timeout
        while left and time.monotonic() < end:
            for i in sorted(left):
                if predicate(self.screen(i)):
                    left.discard(i)
            if left:
                time.sleep(0.2)
        if left:
            i = min(left)
            raise AssertionError(f"{len(left)} callers not at {what}; caller {i} shows:\n"
                                 + self.screen(i))

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(self.work, ignore_errors=True)


def processes_of(exe):
    """The process ids running the executable exe. The file is matched by its
    identity, not its name: a process in sshd's mount namespace may show another
    path for the same file (in a chroot, the path from the machine's root)."""
    wanted = os.stat(exe)
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                st = os.stat(f"/proc/{entry}/exe")
            except OSError:
                continue
            if (st.st_dev, st.st_ino) == (wanted.st_dev, wanted.st_ino):
                pids.append(int(entry))
    return pids
