// A throw-away certificate authority made with openssl in a folder of the
// test's, and leaf certificates it issues (a loopback TLS server's, a code
// signer's). Files are named after their role: ca.pem, <name>.key, <name>.pem.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { run } from './x11.mjs';

// Makes ca.key and ca.pem in `dir`; answers the issuer of leaf certificates.
export async function makeTestCa(dir, subject) {
  const openssl = (...args) => run('openssl', args, { cwd: dir });
  await openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
    '-subj', `/CN=${subject}`);
  return {
    pem: join(dir, 'ca.pem'),
    // <name>.key and <name>.pem for `subject`, with `extensions` (lines of an
    // openssl extension file); answers both paths.
    async issue(name, subject, extensions) {
      await openssl('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', `${name}.key`, '-out', `${name}.csr`,
        '-subj', `/CN=${subject}`);
      writeFileSync(join(dir, `${name}.ext`), `${extensions.join('\n')}\n`);
      await openssl('x509', '-req', '-in', `${name}.csr`, '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
        '-out', `${name}.pem`, '-days', '2', '-extfile', `${name}.ext`);
      return { key: join(dir, `${name}.key`), cert: join(dir, `${name}.pem`) };
    },
  };
}
