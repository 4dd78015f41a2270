// Decodes TC strings with the IAB's reference library and prints one JSON object per string.
//   node tcf-decode.cjs NODE_MODULES_FOLDER TCSTRING...
const path = require('path');
const { TCString } = require(path.join(process.argv[2], '@iabtechlabtcf', 'core'));
for (const s of process.argv.slice(3)) {
  try {
    const m = TCString.decode(s);
    const ids = (v) => { const out = []; v.forEach((on, id) => { if (on) out.push(id); }); return out; };
    console.log(JSON.stringify({
      version: m.version, cmpId: m.cmpId, cmpVersion: m.cmpVersion, policyVersion: m.policyVersion,
      isServiceSpecific: m.isServiceSpecific, consentLanguage: m.consentLanguage,
      vendorListVersion: m.vendorListVersion, created: m.created.getTime(),
      purposeConsents: ids(m.purposeConsents), purposeLegitimateInterests: ids(m.purposeLegitimateInterests),
      specialFeatureOptins: ids(m.specialFeatureOptins),
      vendorConsents: ids(m.vendorConsents), vendorLegitimateInterests: ids(m.vendorLegitimateInterests),
    }));
  } catch (e) {
    console.log(JSON.stringify({ error: String(e && e.message || e) }));
  }
}
