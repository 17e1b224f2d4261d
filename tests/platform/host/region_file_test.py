"""Reads the host firewall's region file with Python's json alone: each
firewall component with design-time regions (1, 2 and 3) has exactly its
region count plus one regions, and each region in use is aligned to its size
and lies inside an address window that feeds its component."""

import json
import sys

# Region count (NUM_RGN + 1) of each component with design-time regions.
COUNTS = {1: 22, 2: 1, 3: 40}
# The windows the bus decoder sends to each component.
WINDOWS = {
    1: [(0x1B000000, 0x1B03FFFF), (0x1B800000, 0x1B83FFFF), (0x1BC00000, 0x1BC4FFFF), (0x1C000000, 0x1CFFFFFF)],
    2: [],
    3: [(0x1A000000, 0x1A60FFFF)],
}


def check(path):
    with open(path, encoding="utf-8") as handle:
        root = json.load(handle)
    components = root["FirewallComponents"]
    seen = {}
    for component in components:
        ident = component["ComponentID"]
        assert ident not in seen, "component %d twice" % ident
        seen[ident] = component["Regions"]
    assert sorted(seen) == sorted(COUNTS), sorted(seen)
    for ident, regions in seen.items():
        assert len(regions) == COUNTS[ident], (ident, len(regions))
        used = 0
        for number, region in enumerate(regions):
            assert set(region) == {"base_address", "size", "MULnPO2"}, region
            assert region["MULnPO2"] is False
            base, size = region["base_address"], region["size"]
            if size == 0:
                assert base == 0, (ident, number, region)
                continue
            used += 1
            assert number != 0, "region 0 of %d is in use" % ident
            span = 1 << size
            assert base % span == 0, (ident, number, hex(base), size)
            last = base + span - 1
            assert any(low <= base and last <= high for low, high in WINDOWS[ident]), (ident, number, hex(base))
        assert used == {1: 14, 2: 0, 3: 22}[ident], (ident, used)
    print("ok")


if __name__ == "__main__":
    check(sys.argv[1])
