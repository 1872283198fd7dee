; hello.asm - a DOS .COM program: nasm -f bin hello.asm -o hello.com
        org     0x100           ; DOS loads .COM files at offset 100h
        mov     dx, msg         ; DS:DX -> text ending in '$'
        mov     ah, 0x09        ; DOS: print string
        int     0x21
        mov     ax, 0x4c00      ; DOS: exit with code 0
        int     0x21
msg:    db      "greetings from the A: drive!", 13, 10, '$'
