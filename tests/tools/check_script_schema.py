#!/usr/bin/env python3
"""Checks the JSON Schema that `velorath schema` prints: it must be a valid draft 2020-12 schema, accept
every script in the repository (the JSON files under content/ and tests/data/ with "commandBlocks",
except the ones meant to be broken) and refuse broken scripts.

Usage: check_script_schema.py VELORATH_BINARY SOURCE_DIR
Exits 0 when all holds, 1 when something does not, 77 when python3-jsonschema is not installed.
"""
import json
import pathlib
import subprocess
import sys

try:
    from jsonschema import Draft202012Validator
except ImportError:
    print("python3-jsonschema is not installed (scripts/setup installs it)")
    sys.exit(77)

# Scripts of the repository that are broken on purpose, for the loader's tests.
BROKEN_FILES = {"tests/data/scripts/broken.json"}

# Scripts the loader refuses; the schema must refuse them too.
BROKEN_SCRIPTS = {
    "a line end whose auto is text": {"commandBlocks": [{"ID": 1, "commands": [
        {"type": "LineEndCommand", "auto": "yes"}]}]},
    "a kind that does not exist": {"commandBlocks": [{"ID": 1, "commands": [{"type": "NoSuchCommand"}]}]},
    "a command without a type": {"commandBlocks": [{"ID": 1, "commands": [{"message": "x"}]}]},
    "a row without an ID": {"commandBlocks": [{"commands": []}]},
    "a row ID beyond 32 bits": {"commandBlocks": [{"ID": 4294967306, "commands": []}]},
    "a row ID that is not whole": {"commandBlocks": [{"ID": 1.5, "commands": []}]},
    "a delay far too large": {"commandBlocks": [{"ID": 1, "commands": [
        {"type": "LineEndCommand", "delay": 1e39}]}]},
    "a position outside the slots": {"commandBlocks": [{"ID": 1, "commands": [
        {"type": "VNCharacterSetPositionCommand", "character": "ana", "position": 7}]}]},
    "a colour that is no colour": {"commandBlocks": [{"ID": 1, "commands": [
        {"type": "DimSceneCommand", "color": "black"}]}]},
    "a text over 16384 characters": {"commandBlocks": [{"ID": 1, "commands": [
        {"type": "LogCommand", "message": "a" * 16385}]}]},
    "a jump map that is no record": {"commandBlocks": [{"ID": 1, "commands": [
        {"type": "LineEndCommand", "jumpMaps": [{"Value": 1, "DesID": 2}]}]}]},
    "rows that are not an array": {"commandBlocks": {"ID": 1}},
    "a misspelt field": {"commandBlocks": [{"ID": 1, "commands": [{"type": "LineEndCommand", "dealy": 2}]}]},
}


def main():
    binary, source = sys.argv[1], pathlib.Path(sys.argv[2])
    schema = json.loads(subprocess.run([binary, "schema"], check=True, capture_output=True, text=True).stdout)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    failures = []

    scripts = []
    for folder in ("content", "tests/data"):
        for path in sorted((source / folder).rglob("*.json")):
            try:
                document = json.loads(path.read_text(encoding="utf-8"))
            except ValueError:
                continue
            if isinstance(document, dict) and "commandBlocks" in document:
                scripts.append((path.relative_to(source).as_posix(), document))
    if len(scripts) < 4:
        failures.append("found only %d scripts in the repository" % len(scripts))
    for name, document in scripts:
        errors = list(validator.iter_errors(document))
        if name in BROKEN_FILES and not errors:
            failures.append("%s is broken but the schema accepts it" % name)
        elif name not in BROKEN_FILES and errors:
            failures.append("%s: %s" % (name, errors[0].message[:200]))
    for what, document in BROKEN_SCRIPTS.items():
        if validator.is_valid(document):
            failures.append("the schema accepts %s" % what)

    for failure in failures:
        print(failure)
    print("%d scripts and %d broken ones checked" % (len(scripts), len(BROKEN_SCRIPTS)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
