#!/usr/bin/env bash
# Draws the libraries of engine/ and game/ and their links, from CMake's own graph, into
# docs/modules.svg and docs/modules.png (an arrow: "links and may include"; links that follow
# from others are left out). Needs graphviz (apt-get install graphviz) and a configured build/.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v dot >/dev/null && command -v tred >/dev/null || { echo "module-graph: needs graphviz (dot, tred)" >&2; exit 1; }
dir=${KELVO_BUILD_DIR:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat > "$dir/CMakeGraphVizOptions.cmake" <<'OPTS'
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_EXECUTABLES FALSE)
OPTS
cmake -S . -B "$dir" --graphviz="$out/modules.dot" >/dev/null
rm -f "$dir/CMakeGraphVizOptions.cmake"
# Only the engine's and the game's libraries, with short names (core, engine/core), no legend;
# then only the links that do not follow from others.
awk '
  /^subgraph clusterLegend/ { legend = 1; next }
  legend { if ($0 ~ /^}/) legend = 0; next }
  /^digraph/ { print "digraph modules {"; print "  node [ style = filled, shape = box, fontname = \"Helvetica\" ];"; next }
  /^ *"node[0-9]+" \[ label = "/ {
    split($0, q, "\""); id = q[2]; name = q[4]
    if (name ~ /^kelvo_game_/) { sub(/^kelvo_game_/, "", name); colour = "#dbeafe" }
    else if (name ~ /^engine_/) { sub(/^engine_/, "engine/", name); colour = "#e5e7eb" }
    else if (name == "engine") { colour = "#d1d5db" }
    else next
    keep[id] = 1
    printf "  \"%s\" [ label = \"%s\", fillcolor = \"%s\" ];\n", id, name, colour
    next
  }
  /^ *"node[0-9]+" -> "node[0-9]+"/ {
    split($0, q, "\"")
    if ((q[2] in keep) && (q[4] in keep)) printf "  \"%s\" -> \"%s\";\n", q[2], q[4]
    next
  }
  /^}/ { print "}" }
' "$out/modules.dot" | tred > "$out/reduced.dot"
dot -Tsvg "$out/reduced.dot" -o docs/modules.svg
dot -Tpng -Gdpi=80 "$out/reduced.dot" -o docs/modules.png
echo "module-graph: wrote docs/modules.svg and docs/modules.png"
