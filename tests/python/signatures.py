"""Reads the overloads of a bound method from its pybind11 docstring."""
import dataclasses
import re

ARGS_LINE = re.compile(r'^    "(\w+)": ', re.MULTILINE)


@dataclasses.dataclass
class Overload:
    signature: str   # the signature line
    arguments: list  # [(name, default text or None)], self excluded
    body: str        # the docstring after the signature line

    @property
    def names(self):
        return [name for name, _ in self.arguments]

    @property
    def has_defaults(self):
        return any(default is not None for _, default in self.arguments)

    @property
    def summary(self):
        """The first line of the body."""
        return self.body.split("\n", 1)[0]

    @property
    def listed(self):
        """The argument names the "Args:" lines describe, in order."""
        return ARGS_LINE.findall(self.body)


def top_level_parts(text):
    """`text` split at the commas outside brackets, each part stripped."""
    parts, depth, start = [], 0, 0
    for index, char in enumerate(text):
        if char in "[(<":
            depth += 1
        elif char in "])>":
            depth -= 1
        elif char == "," and depth == 0:
            parts.append(text[start:index].strip())
            start = index + 1
    return parts + [text[start:].strip()]


def arguments(signature):
    """[(name, default text or None)] of a signature line, self left out."""
    inner = signature[signature.index("(") + 1:signature.rindex(") -> ")]
    found = []
    for part in top_level_parts(inner)[1:]:
        name = part.split(":", 1)[0]
        found.append((name, part.split(" = ", 1)[1] if " = " in part else None))
    return found


def overloads(method):
    """The overloads of `method` in registration order."""
    doc = method.__doc__
    parts = re.split(r"^\d+\. (?=\w+\(self)", doc, flags=re.MULTILINE)[1:] or [doc]
    found = []
    for part in parts:
        signature, _, body = part.partition("\n")
        found.append(Overload(signature, arguments(signature), body.strip("\n")))
    return found
