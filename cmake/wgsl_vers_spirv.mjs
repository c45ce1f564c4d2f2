// Build-time shader step: WGSL sources to SPIR-V, and SPIR-V to a C++ file
// that embeds it.
//
//   node wgsl_vers_spirv.mjs spirv <outils> <sortie.spv> <source.wgsl>...
//     joins the sources (in order) and translates them with the WGSL
//     translator installed under <outils>/node_modules.
//   node wgsl_vers_spirv.mjs cpp <entree.spv> <nom> <sortie.cpp> <sortie.hpp>
//     writes orvath::shaders::<nom>() returning the words.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [mode, ...args] = process.argv.slice(2);

async function traducteur(outils) {
  const dossier = path.join(outils, 'node_modules', 'wgsl-wasm-transpiler-bundler');
  // The package targets bundlers (it imports the .wasm as a module); node
  // instantiates the module itself and hands it to the glue code.
  const colle = await import(path.join(dossier, 'wgsl_wasm_transpiler_bg.js'));
  const octets = readFileSync(path.join(dossier, 'wgsl_wasm_transpiler_bg.wasm'));
  const { instance } = await WebAssembly.instantiate(octets, { './wgsl_wasm_transpiler_bg.js': colle });
  colle.__wbg_set_wasm(instance.exports);
  instance.exports.__wbindgen_start();
  return colle;
}

if (mode === 'spirv') {
  const [outils, sortie, ...sources] = args;
  const texte = sources.map((f) => readFileSync(f, 'utf8')).join('\n');
  const t = await traducteur(outils);
  let base64;
  try {
    base64 = t.compileShader(texte, 'spirv');
  } catch (e) {
    console.error(`${sources.join(' + ')}: ${e && e.message ? e.message : e}`);
    process.exit(1);
  }
  writeFileSync(sortie, Buffer.from(base64, 'base64'));
} else if (mode === 'cpp') {
  const [entree, nom, sortieCpp, sortieHpp] = args;
  const octets = readFileSync(entree);
  if (octets.length % 4 !== 0 || octets.readUInt32LE(0) !== 0x07230203) {
    console.error(`${entree}: not SPIR-V`);
    process.exit(1);
  }
  const mots = [];
  for (let i = 0; i < octets.length; i += 4) mots.push('0x' + octets.readUInt32LE(i).toString(16).padStart(8, '0'));
  const lignes = [];
  for (let i = 0; i < mots.length; i += 8) lignes.push('    ' + mots.slice(i, i + 8).join(', ') + ',');
  const entete = `// Generated from WGSL at build time; do not edit.
#pragma once
#include <cstdint>
#include <span>
namespace orvath::shaders {
std::span<const std::uint32_t> ${nom}();
}
`;
  const corps = `// Generated from WGSL at build time; do not edit.
#include "shaders/${nom}.hpp"
namespace orvath::shaders {
namespace {
const std::uint32_t mots[] = {
${lignes.join('\n')}
};
}
std::span<const std::uint32_t> ${nom}() { return mots; }
}
`;
  writeFileSync(sortieHpp, entete);
  writeFileSync(sortieCpp, corps);
} else {
  console.error('mode: spirv | cpp');
  process.exit(2);
}
