// connect like a browser terminal would: wss:// through nginx
const WebSocket = require('ws');
const ws = new WebSocket('wss://127.0.0.1:8443/ws', ['binary'],
                         { rejectUnauthorized: false }); // test cert
ws.on('open', () => console.log('[open, protocol: ' + ws.protocol + ']'));
let sent = false;
ws.on('message', (data) => {
    process.stdout.write(data.toString());
    if (!sent && data.toString().includes('login:')) {
        sent = true;
        ws.send(Buffer.from('qbit\r\n'));
    }
});
ws.on('close', () => console.log('[closed]'));
ws.on('error', (e) => console.log('[error] ' + e.message));
