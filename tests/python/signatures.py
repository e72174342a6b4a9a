"""Reads the overloads of a bound method from its pybind11 docstring."""
import dataclasses
import re


@dataclasses.dataclass
class Overload:
    signature: str  # the signature line
    names: list     # argument names, self excluded
    body: str       # the docstring after the signature line

    @property
    def has_defaults(self):
        return " = " in self.signature


def overloads(method):
    """The overloads of `method` in registration order."""
    doc = method.__doc__
    parts = re.split(r"^\d+\. (?=\w+\(self)", doc, flags=re.MULTILINE)[1:] or [doc]
    found = []
    for part in parts:
        signature, _, body = part.partition("\n")
        # Type texts hold no "name: " of their own, so these are the argument names.
        names = re.findall(r", (\w+): ", signature)
        found.append(Overload(signature, names, body.strip("\n")))
    return found
