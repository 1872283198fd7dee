; loop.asm - VORA assembly lesson 3: a counted loop
; build: nasm -f elf64 loop.asm -o loop.o && ld loop.o -o loop

        global  _start

        section .bss
buf:    resb    32                  ; one output line is built here

        section .text
_start:
        mov     rbx, 1              ; outer counter: 1..9 (rbx survives
                                    ; syscalls, rcx does not)
outer:
        lea     rdi, [rel buf]      ; rdi = where the next byte goes
        mov     dword [rdi], 'pass' ; four letters in one store
        mov     byte [rdi+4], ' '
        mov     al, bl              ; the counter as a digit:
        add     al, '0'             ;   1 + '0' = '1'
        mov     [rdi+5], al
        mov     byte [rdi+6], ' '
        add     rdi, 7

        mov     rcx, rbx            ; inner counter: as many stars
stars:                              ; as the pass number
        mov     byte [rdi], '*'
        inc     rdi
        dec     rcx
        jnz     stars               ; until rcx reaches zero

        mov     byte [rdi], 10      ; newline
        inc     rdi

        lea     rsi, [rel buf]      ; write(1, buf, rdi - buf)
        mov     rdx, rdi
        sub     rdx, rsi
        mov     eax, 1              ; syscall 1 = write
        mov     edi, 1              ; fd 1 = stdout
        syscall

        inc     rbx
        cmp     rbx, 10
        jne     outer               ; again while rbx != 10

        mov     eax, 60             ; syscall 60 = exit
        xor     edi, edi            ; status 0
        syscall
