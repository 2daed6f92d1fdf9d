# SPDX-License-Identifier: MIT
"""The package ctlword for pip: its extension is built by the project's own
CMake (the target ctlword_python, and the stub made from the table), for the
Python that runs pip; the version is the one CMakeLists.txt gives."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(HERE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(ctlword VERSION ([0-9.]+)", f.read()).group(1)


class cmake_build_ext(build_ext):
    def build_extension(self, ext):
        work = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        subprocess.check_call(["cmake", "-S", HERE, "-B", work, "-DCMAKE_BUILD_TYPE=Release",
                               "-DCTLWORD_PYTHON=ON", "-DBUILD_TESTING=OFF",
                               f"-DPython3_EXECUTABLE={sys.executable}"])
        subprocess.check_call(["cmake", "--build", work, "--target", "ctlword_python"])
        made = os.path.join(work, "python", "ctlword")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        shutil.copy2(os.path.join(made, os.path.basename(self.get_ext_filename(ext.name))), target)
        # The package's files made from the table: every one the build put
        # beside the sources that is not one of them.
        for made_file in os.listdir(made):
            if made_file.endswith((".py", ".pyi")) and not os.path.exists(
                    os.path.join(HERE, "python", "ctlword", made_file)):
                shutil.copy2(os.path.join(made, made_file), target)


setup(
    version=version(),
    packages=["ctlword", "ctlword._trace"],
    package_dir={"": "python"},
    package_data={"ctlword": ["py.typed"]},
    ext_modules=[Extension("ctlword._ctlword", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
    zip_safe=False,
)
