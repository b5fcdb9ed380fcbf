#!/usr/bin/env python3
"""Makes one language's resource script: the dialog layout
(res/settings_dialog.rc.in) with the language's texts put in, and its string
table, from res/lang/<tag>.txt.

    make_language_rc.py LAYOUT TEXTS OUTPUT

A texts file holds lines NAME = VALUE ('#' starts a comment line):
  LANGUAGE = the resource script's LANGUAGE statement (LANG_..., SUBLANG_...)
  FONT = the dialog's face, weight, italic flag and character set
  CAPTION, and each @NAME@ of the layout = its text, as a resource script
    writes a string ("" for a quote); strings may be joined with the
    version's macro, as the caption's are
  NAME.width = a control's width in dialog units, where its text needs
    another than the layout's
  IDS_... = a string of the string table: the name is its id expression
Every text the layout names must be given, and nothing it does not name:
a text given twice, a name misspelt or a text left out stops the build.
"""
import re
import sys

PLACEHOLDER = re.compile(r"@([A-Z][A-Z0-9_]*)@")


def fail(where, message):
    sys.exit(f"{where}: {message}")


def read_texts(path):
    texts, widths, strings = {}, {}, []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            where = f"{path}:{number}"
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, eq, value = line.partition("=")
            name, value = name.strip(), value.strip()
            if not eq or not name or not value:
                fail(where, "not NAME = VALUE")
            if name.endswith(".width"):
                control = name[: -len(".width")]
                if control in widths:
                    fail(where, f"a second width for {control}")
                if not value.isdigit():
                    fail(where, f"the width of {control} is not a number: {value}")
                widths[control] = (value, where)
            elif name.startswith("IDS_"):
                if any(name == known for known, _ in strings):
                    fail(where, f"{name} given twice")
                if not value.startswith('"'):
                    fail(where, f"{name}: a string starts with a double quote")
                strings.append((name, value))
            else:
                if name in texts:
                    fail(where, f"{name} given twice")
                if name not in ("LANGUAGE", "FONT") and not value.startswith('"'):
                    fail(where, f"{name}: a text starts with a double quote")
                texts[name] = (value, where)
    for needed in ("LANGUAGE", "FONT", "CAPTION"):
        if needed not in texts:
            fail(path, f"no {needed}")
    return texts, widths, strings


def fill_layout(layout_path, texts, widths, texts_path):
    with open(layout_path, encoding="utf-8") as source:
        layout = [(number, line.rstrip("\r\n")) for number, line in enumerate(source, 1)
                  if not line.lstrip().startswith("//")]
    named = {name: number for number, line in layout for name in PLACEHOLDER.findall(line)}
    # A misspelt name first: it is also the text the layout then lacks.
    for name, (_, where) in texts.items():
        if name != "LANGUAGE" and name not in named:
            fail(where, f"{name} is not a text of the layout")
    for name, number in named.items():
        if name not in texts:
            fail(texts_path, f"no text for {name} (used at {layout_path}:{number})")
    controls = {PLACEHOLDER.findall(line)[0] for _, line in layout
                if line.lstrip().startswith("CONTROL") and len(PLACEHOLDER.findall(line)) == 1}
    for name, (_, where) in widths.items():
        if name not in controls:
            fail(where, f"{name} is not a control of the layout")
    lines = []
    for _, line in layout:
        names = PLACEHOLDER.findall(line)
        if line.lstrip().startswith("CONTROL") and len(names) == 1 and names[0] in widths:
            # The last four fields are x, y, width and height.
            head, x, y, _, height = line.rsplit(",", 4)
            line = ",".join([head, x, y, " " + widths[names[0]][0], height])
        lines.append(PLACEHOLDER.sub(lambda m: texts[m.group(1)][0], line))
    return lines


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    layout_path, texts_path, output_path = sys.argv[1:]
    texts, widths, strings = read_texts(texts_path)
    dialog = fill_layout(layout_path, texts, widths, texts_path)
    out = [
        f"// Made by res/make_language_rc.py from {layout_path.rsplit('/', 1)[-1]} and "
        f"{texts_path.rsplit('/', 1)[-1]}: edit those.",
        "#pragma code_page(65001)",
        "",
        "LANGUAGE " + texts["LANGUAGE"][0],
        "",
        *dialog,
        "",
        "STRINGTABLE",
        "BEGIN",
        *(f"    {name}, {value}" for name, value in strings),
        "END",
        "",
    ]
    with open(output_path, "w", encoding="utf-8", newline="\n") as target:
        target.write("\n".join(out))


if __name__ == "__main__":
    main()
