-- ERP users fire the queue's id trigger, which draws from the sequence.
GRANT USAGE ON SEQUENCE ID_QXTARV_GTT_EVENTOS TO USUARIO_MICROSIP;
