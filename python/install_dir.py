# SPDX-License-Identifier: MIT
"""Where this Python finds packages installed under PREFIX, relative to it:
the first folder of its own path under PREFIX/lib that holds packages
(Debian's python3: /usr gives lib/python3/dist-packages, /usr/local gives
lib/python3.11/dist-packages), else what its scheme gives any prefix.

    python3 install_dir.py PREFIX
"""
import os
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
lib = os.path.join(prefix, "lib") + os.sep
for path in sys.path:
    if path.startswith(lib) and os.path.basename(path) in ("dist-packages", "site-packages"):
        found = path
        break
else:
    found = sysconfig.get_path("purelib", "posix_prefix", {"base": prefix, "platbase": prefix})
print(os.path.relpath(found, prefix))
