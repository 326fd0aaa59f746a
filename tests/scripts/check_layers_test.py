#!/usr/bin/env python3
"""Runs scripts/check-layers over small planted trees and checks what it accepts and refuses."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK_LAYERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")


def run_on(tree):
    """Writes `tree` (path -> included paths) as sources and runs the check on it: (status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, includes in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                source.writelines(f'#include "{include}"\n' for include in includes)
        done = subprocess.run([sys.executable, CHECK_LAYERS, root], capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout


class CheckLayersTest(unittest.TestCase):
    def test_accepts_includes_that_run_down_the_floors_and_the_tree(self):
        status, output = run_on({
            "platform/http/server.h": ["platform/status/status.h"],
            "platform/status/status.h": [],
            "service/host.cc": ["service/cycles/cycle.h", "service/platform/client.h", "platform/http/server.h"],
            "service/cycles/cycle.h": ["service/platform/client.h"],
            "service/platform/client.h": [],
            "configurator/schema/steps/step_1.cc": ["configurator/schema/inline_steps.h"],
            "configurator/schema/inline_steps.h": [],
            "tests/service/host_test.cc": ["service/host.cc", "fixtures/company.h"],
            "fixtures/company.h": ["service/host.cc"],
        })
        self.assertEqual(status, 0, output)
        self.assertIn("all running down the floors", output)

    def test_refuses_each_fault_naming_the_include(self):
        cases = [
            ("a folder and its subfolder include each other",
             {"service/host.cc": ["service/cycles/cycle.h"], "service/cycles/cycle.h": ["service/host.h"],
              "service/host.h": []},
             ["service/cycles/cycle.h:1: service/cycles/ includes service/",
              "service/host.cc:1: service/ includes service/cycles/"]),
            ("a circle through three folders of one top",
             {"restserver/a/x.h": ["restserver/b/y.h"], "restserver/b/y.h": ["restserver/c/z.h"],
              "restserver/c/z.h": ["restserver/a/x.h"]},
             ["restserver/a/x.h:1:", "restserver/b/y.h:1:", "restserver/c/z.h:1:"]),
            ("an include up a floor",
             {"platform/http/server.h": ["service/host.h"], "service/host.h": []},
             ['platform/http/server.h:1: includes "service/host.h" (a higher floor)']),
            ("a folder beside it",
             {"configurator/page.cc": ["restserver/host.h"], "restserver/host.h": []},
             ['configurator/page.cc:1: includes "restserver/host.h" (a folder beside it, on no floor below)']),
            ("a floor including the tests",
             {"service/host.cc": ["tests/service/doubles.h"], "tests/service/doubles.h": []},
             ["only tests, fixtures and benchmarks include them"]),
        ]
        for name, tree, expected in cases:
            with self.subTest(name):
                status, output = run_on(tree)
                self.assertEqual(status, 1, output)
                for text in expected:
                    self.assertIn(text, output)


if __name__ == "__main__":
    unittest.main()
