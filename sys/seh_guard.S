/* Frame-based structured-exception guard around one call (x64 Windows).
   int SEH_GuardCall(body, arg, filter, filterContext)
   The frame's language handler (SEH_GuardHandler) asks the filter; "execute handler"
   unwinds back here and the call returns 1, a normal return of the body gives 0. */
    .text
    .p2align 4
    .globl SEH_GuardCall
    .def SEH_GuardCall; .scl 2; .type 32; .endef
    .seh_proc SEH_GuardCall
SEH_GuardCall:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    subq $32, %rsp
    .seh_stackalloc 32
    .seh_endprologue
    .seh_handler SEH_GuardHandler, @except, @unwind
    /* The filter and its context go into the home slots of the frame, where the handler finds them. */
    movq %r8, 16(%rbp)
    movq %r9, 24(%rbp)
    movq %rcx, %rax
    movq %rdx, %rcx
    call *%rax
    xorl %eax, %eax
    jmp 1f
    .globl SEH_GuardLanding
SEH_GuardLanding:
    movl $1, %eax
1:
    movq %rbp, %rsp
    popq %rbp
    ret
    .seh_endproc
