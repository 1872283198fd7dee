; boot.asm - a boot sector that keeps the floppy's FAT header
; nasm -f bin boot.asm -o boot.bin
        bits    16
        org     0x7c00          ; the BIOS loads sector 0 here
        jmp     short start     ; bytes 0-2: jump over the header
        nop
        times   59 db 0         ; bytes 3-61: FAT header, kept from mformat
start:
        xor     ax, ax
        mov     ds, ax
        mov     si, msg
.next:  lodsb                   ; al = next byte of the message
        test    al, al
        jz      .done
        mov     dx, 0x3f8       ; copy to serial port COM1
        out     dx, al
        mov     ah, 0x0e        ; BIOS teletype: print al on screen
        mov     bx, 0x0007
        int     0x10
        jmp     .next
.done:  cli                     ; nothing left to do: stop here
        hlt
        jmp     .done
msg:    db      "VORA boot sector says hi. No DOS here, just us.", 13, 10
        db      "Take the disk out and press Ctrl-Alt-Del.", 13, 10, 0
        times   510-($-$$) db 0
        dw      0xaa55          ; boot signature in bytes 510-511
