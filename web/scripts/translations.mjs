// Turns a Qt Linguist file (translations/orvanta-updater_LANG.ts) into the page's table:
// {"context": {"source": "translation" or ["form for one", "form for more"]}}.
//   node web/scripts/translations.mjs translations/orvanta-updater_de.ts build/web/de.json
import fs from 'node:fs';

const [input, output] = process.argv.slice(2);
const unescape = (text) =>
  text.replace(/&(lt|gt|amp|quot|apos);/g, (_, name) => ({ lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" })[name]);
const table = {};
const ts = fs.readFileSync(input, 'utf8');
for (const [, context] of ts.matchAll(/<context>([\s\S]*?)<\/context>/g)) {
  const name = unescape(context.match(/<name>([\s\S]*?)<\/name>/)[1]);
  const messages = (table[name] ??= {});
  for (const [, message] of context.matchAll(/<message[^>]*>([\s\S]*?)<\/message>/g)) {
    const source = unescape(message.match(/<source>([\s\S]*?)<\/source>/)[1]);
    const translation = message.match(/<translation(?: type="[a-z]+")?>([\s\S]*?)<\/translation>/);
    if (!translation || /<translation type="(unfinished|vanished|obsolete)"/.test(message)) continue;
    const forms = [...translation[1].matchAll(/<numerusform>([\s\S]*?)<\/numerusform>/g)].map((form) => unescape(form[1]));
    messages[source] = forms.length > 0 ? forms : unescape(translation[1]);
  }
}
fs.writeFileSync(output, JSON.stringify(table));
