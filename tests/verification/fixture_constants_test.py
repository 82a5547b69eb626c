"""The driver's fixture constants and the application's header hold the same values, and the
folder prefixes stand on the system's one temporary root."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixture_constants  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
HEADER = os.path.join(SOURCE, "app", "src", "app", "verification", "core", "fixture_constants.h")
ROOT_HEADER = os.path.join(SOURCE, "agent-guardian", "include", "tidewell", "agent_folder.h")
ROOT_MACRO = "TIDEWELL_TEMPORARY_ROOT"


def read(path: str) -> str:
    with open(path, encoding="utf-8") as file:
        return file.read()


def macro_root() -> str:
    (value,) = re.findall(r'^#define ' + ROOT_MACRO + r' "([^"\\]*)"$', read(ROOT_HEADER), re.M)
    return value


def header_constants() -> dict:
    """kName -> value of every `inline constexpr char kName[] = ...;`, its literals and the root
    macro joined as the compiler joins them."""
    found = {}
    for name, expression in re.findall(r"inline constexpr char (k\w+)\[\] = ([^;]*);",
                                       read(HEADER)):
        parts = re.findall(r'"([^"]*)"|(' + ROOT_MACRO + r')', expression)
        rebuilt = " ".join(f'"{text}"' if not macro else macro for text, macro in parts)
        if rebuilt != " ".join(expression.split()) or "\\" in expression:
            raise AssertionError(f"{name} is not plain literals and {ROOT_MACRO}: {expression}")
        found[name] = "".join(macro_root() if macro else text for text, macro in parts)
    return found


def header_name(python_name: str) -> str:
    return "k" + "".join(word.capitalize() for word in python_name.split("_"))


class FixtureConstantsTest(unittest.TestCase):
    def test_the_application_header_holds_every_value_of_the_driver_and_no_other(self):
        python = {header_name(name): value for name, value in vars(fixture_constants).items()
                  if name.isupper() and name != "TEMPORARY_ROOT"}
        header = header_constants()
        self.assertEqual(sorted(header), sorted(python))
        # Named, never shown: a failure report is a log like any other.
        differing = [name for name in header if header[name] != python[name]]
        self.assertEqual(differing, [], "the values differ")

    def test_the_prefixes_stand_on_the_one_temporary_root(self):
        self.assertEqual(fixture_constants.TEMPORARY_ROOT, macro_root())
        prefixes = [value for name, value in vars(fixture_constants).items()
                    if name.endswith("_FIXTURE_PREFIX")]
        self.assertGreater(len(prefixes), 0)
        for prefix in prefixes:
            self.assertTrue(prefix.startswith(macro_root() + "/"), prefix)
            own = prefix.removeprefix(macro_root())
            self.assertIn(f'{ROOT_MACRO} "{own}"', read(HEADER), "not built on the root")


if __name__ == "__main__":
    unittest.main()
