"""The messages of a .ts as lupdate brings it up to date with the sources,
in a copy: the .ts itself stays as it is."""
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET


def updated_messages(lupdate, sources, ts):
    """(context name, <message> element) of every message of the updated copy."""
    with tempfile.TemporaryDirectory() as work:
        updated = os.path.join(work, os.path.basename(ts))
        shutil.copy(ts, updated)
        # As the .ts was made: no source locations, so it does not change with line numbers.
        subprocess.run([lupdate, '-silent', '-locations', 'none', sources, '-ts', updated], check=True)
        root = ET.parse(updated).getroot()
    return [(context.findtext('name'), message)
            for context in root.iter('context') for message in context.iter('message')]
